/*
 * Turns signing certificates into JSON records. The Windows store listing pairs a store id with
 * the same record that describe_digital_id builds for a single certificate, so both outputs share
 * one shape.
 */
#include "quirelet/automation/records/digital_id_records.hpp"

#include <string>
#include <string_view>

#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/windows_store.hpp"

namespace quirelet::automation {
namespace {

constexpr std::string_view kEmailAttribute = "1.2.840.113549.1.9.1";

// The first matching attribute wins when a subject carries several, and a subject without one
// gives null.
Json subject_email(const sign::DistinguishedName& subject) {
  for (const auto& [oid, value] : subject.attributes) {
    if (oid == kEmailAttribute) return value;
  }
  return nullptr;
}

}  // namespace

Json describe_digital_id(const sign::Certificate& certificate) {
  // Matching names alone would let a certificate that merely repeats its issuer's name pass, so
  // its signature must also verify against the certificate itself. The names are compared first,
  // and the signature check runs only when they match.
  const bool self_signed = certificate.issuer == certificate.subject && certificate.is_signed_by(certificate);
  return Json{
      {"name", certificate.display_name()},
      {"subject", certificate.subject.format()},
      {"issuer", certificate.issuer.format()},
      {"email", subject_email(certificate.subject)},
      {"serial", certificate.serial_hex()},
      {"valid_from", certificate.not_before.to_text()},
      {"valid_to", certificate.not_after.to_text()},
      {"key", certificate.public_key.display_name()},
      {"self_signed", self_signed},
      {"sha256", sign::spaced_hex_upper(sign::compute_digest(sign::DigestAlgorithm::Sha256, certificate.der))},
  };
}

Json describe_windows_ids(std::span<const sign::WindowsStoreIdentity> ids) {
  Json items = Json::array();
  for (const sign::WindowsStoreIdentity& id : ids) {
    items.push_back(
        Json{{"id", sign::windows_store_id(id.certificate)}, {"certificate", describe_digital_id(id.certificate)}});
  }
  return items;
}

}  // namespace quirelet::automation
