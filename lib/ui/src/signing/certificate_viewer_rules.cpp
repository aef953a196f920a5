/*
 * Works out what the certificate viewer shows: the rows of its two grids, the trust verdict and
 * the export file name. It keeps no state. Row labels are returned as untranslated keys, which the
 * viewer looks up when drawing, while values that are words are translated here.
 */
#include "signing/certificate_viewer_rules.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The position is the bit number, with the lowest bit first, so the order must not change.
constexpr std::array<std::string_view, 9> kKeyUsageNames = {
    "Digital Signature",   "Non-Repudiation", "Key Encipherment", "Data Encipherment", "Key Agreement",
    "Certificate Signing", "CRL Signing",     "Encipher Only",    "Decipher Only"};

// Compares the whole encoding, so another certificate with the same subject or key doesn't match.
bool holds(std::span<const sign::Certificate> list, const sign::Certificate& certificate) {
  return std::ranges::any_of(list, [&](const sign::Certificate& kept) { return kept.der == certificate.der; });
}

}  // namespace

// For example, 0x21 has bits 0 and 5 set and gives "Digital Signature, Certificate Signing". Bits
// beyond the ninth are ignored. No known bit gives "None", which differs from a certificate
// without the field: the callers show that as "Any" or "Not present".
std::string key_usage_names(std::uint16_t bits) {
  std::string text;
  for (std::size_t bit = 0; bit < kKeyUsageNames.size(); ++bit) {
    if ((bits & (1U << bit)) == 0) continue;
    if (!text.empty()) text += ", ";
    text += ui::tr(kKeyUsageNames[bit]);
  }
  return text.empty() ? std::string(ui::tr("None")) : text;
}

std::string format_digest_hex(std::span<const std::uint8_t> bytes) {
  return sign::spaced_hex_upper(bytes);
}

CertificateRows certificate_summary_rows(const sign::Certificate& certificate) {
  return {
      {"Issued to", certificate.subject.format()},
      {"Issued by", certificate.issuer.format()},
      {"Valid from", certificate.not_before.to_text()},
      {"Valid to", certificate.not_after.to_text()},
      {"Intended usage", certificate.key_usage ? key_usage_names(*certificate.key_usage) : std::string(ui::tr("Any"))},
  };
}

CertificateRows certificate_details_rows(const sign::Certificate& certificate) {
  // Equal names alone don't prove it, so the certificate must also be signed by itself; differing
  // names skip that check.
  const bool self_signed = certificate.issuer.der == certificate.subject.der && certificate.is_signed_by(certificate);
  return {
      // The certificate's own version (stored one less, as X.509 encodes it): a fixed "3" would
      // misstate every version 1 certificate.
      {"Version", std::to_string(certificate.version + 1)},
      {"Serial number", certificate.serial_hex()},
      {"Issuer", certificate.issuer.format()},
      {"Subject", certificate.subject.format()},
      {"Validity starts", certificate.not_before.to_text()},
      {"Validity ends", certificate.not_after.to_text()},
      {"Public key", certificate.public_key.display_name()},
      {"Basic constraints", std::string(ui::tr(certificate.is_ca ? "Certificate authority" : "End entity"))},
      {"Key usage",
       certificate.key_usage ? key_usage_names(*certificate.key_usage) : std::string(ui::tr("Not present"))},
      {"Self-signed", std::string(ui::tr(self_signed ? "Yes" : "No"))},
      {"SHA-1 digest", format_digest_hex(sign::compute_digest(sign::DigestAlgorithm::Sha1, certificate.der))},
      {"SHA-256 digest", format_digest_hex(sign::compute_digest(sign::DigestAlgorithm::Sha256, certificate.der))},
  };
}

// The chain starts with the signer's certificate, and higher indexes lie above it. If only
// chain[2] of three is trusted, selecting 0 gives TrustedAbove and selecting 2 gives Trusted. If
// only chain[0] is trusted, selecting 1 gives NotTrusted, as trust is not taken from below.
TrustCase certificate_trust_case(std::span<const sign::Certificate> chain, std::size_t selected,
                                 std::span<const sign::Certificate> trusted) {
  // Also covers an empty chain, for which the viewer passes index 0.
  if (selected >= chain.size()) return TrustCase::NotTrusted;
  if (holds(trusted, chain[selected])) return TrustCase::Trusted;
  for (std::size_t above = selected + 1; above < chain.size(); ++above) {
    if (holds(trusted, chain[above])) return TrustCase::TrustedAbove;
  }
  return TrustCase::NotTrusted;
}

std::string certificate_file_name(const sign::Certificate& certificate) {
  return certificate.display_name() + ".cer";
}

}  // namespace quirelet::gui
