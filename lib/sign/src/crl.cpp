// Certificate revocation lists: reading the CertificateList and answering for one certificate.
#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/revocation.hpp"
#include "serial_number.hpp"

namespace quirelet::sign {
namespace {

std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(revocation_error(text));
}
std::unexpected<SignError> pass(const SignError& error) {
  return std::unexpected(error);
}

// Accepts UTCTime (0x17) and GeneralizedTime (0x18).
bool is_time_tag(std::uint8_t tag) {
  return tag == 0x17 || tag == 0x18;
}

// Fields after the serial number and date, such as entry extensions, are not read. One malformed
// entry fails the whole list, since skipping it could make a revoked certificate look good.
Result<std::vector<RevokedEntry>> read_revoked(const DerElement& list) {
  auto entries = list.children();
  if (!entries) return pass(entries.error());
  std::vector<RevokedEntry> out;
  out.reserve(entries->size());
  for (const DerElement& entry : *entries) {
    auto fields = entry.children();
    if (!fields) return pass(fields.error());
    if (fields->size() < 2) return fail("revoked entry");
    auto date = (*fields)[1].time();
    if (!date) return pass(date.error());
    out.push_back(RevokedEntry{detail::without_sign_octet(fields->front().content), *date});
  }
  return out;
}

}  // namespace

// Reads the structure only; the signature is checked later, in crl_certificate_status. The raw
// parts are copied into the Crl.
Result<Crl> parse_crl(ByteView bytes) {
  if (bytes.empty() || bytes.size() > kMaxRevocationData) return fail("CRL is empty or exceeds the 2 MiB limit");
  auto outer = read_single_element(bytes, false);
  if (!outer) return pass(outer.error());
  auto list = outer->expect_tag(0x30, "CertificateList");
  if (!list) return pass(list.error());
  auto parts = list->children();
  if (!parts) return pass(parts.error());
  if (parts->size() != 3) return fail("CertificateList");
  auto tbs = (*parts)[0].children();
  if (!tbs) return pass(tbs.error());
  if (tbs->empty()) return fail("tbsCertList");
  const auto& t = *tbs;
  Crl crl;
  // The version is optional. When t[0] is an INTEGER the order is version, algorithm, issuer, so
  // the issuer is at 2; otherwise it is at 1.
  std::size_t at = t[0].tag == 0x02 ? 2 : 1;
  if (at >= t.size()) return fail("tbsCertList");
  crl.issuer_der.assign(t[at].encoding.begin(), t[at].encoding.end());
  if (++at >= t.size()) return fail("tbsCertList");
  auto this_update = t[at].time();
  if (!this_update) return pass(this_update.error());
  crl.this_update = *this_update;
  ++at;
  // nextUpdate is optional and recognised by its tag alone; without it, the element here is tested
  // as the revoked list.
  if (at < t.size() && is_time_tag(t[at].tag)) {
    auto next_update = t[at].time();
    if (!next_update) return pass(next_update.error());
    crl.next_update = *next_update;
    ++at;
  }
  // A CRL that revokes nothing may leave this list out. Extensions carry tag 0xA0, so they are not
  // mistaken for it.
  if (at < t.size() && t[at].tag == 0x30) {
    auto revoked = read_revoked(t[at]);
    if (!revoked) return pass(revoked.error());
    crl.revoked = std::move(*revoked);
  }
  auto signature = (*parts)[2].bit_string_bytes();
  if (!signature) return pass(signature.error());
  // The complete encoding is kept, tag and length included, because the signature was made over
  // exactly these bytes.
  crl.tbs_der.assign((*parts)[0].encoding.begin(), (*parts)[0].encoding.end());
  crl.signature_algorithm.assign((*parts)[1].encoding.begin(), (*parts)[1].encoding.end());
  crl.signature_value.assign(signature->begin(), signature->end());
  return crl;
}

// Good is returned only after the issuer, signature and time checks have passed; a failure in one
// of them gives Unknown, even if the serial number is listed.
RevocationStatus crl_certificate_status(const Crl& crl, const Certificate& certificate, const Certificate& issuer,
                                        const UtcDateTime& time) {
  // Names are compared as encoded bytes, so the same name in a different encoding does not match.
  if (crl.issuer_der != issuer.subject.der || crl.issuer_der != certificate.issuer.der)
    return {RevocationStatus::Unknown{}};
  if (!verify_signed_object(crl.tbs_der, crl.signature_algorithm, crl.signature_value, issuer)) {
    return {RevocationStatus::Unknown{}};
  }
  // Both ends of the period are inclusive, and a CRL without next_update has no upper limit.
  if (time < crl.this_update || (crl.next_update && time > *crl.next_update)) return {RevocationStatus::Unknown{}};
  const Bytes serial = detail::without_sign_octet(certificate.serial);
  for (const RevokedEntry& entry : crl.revoked) {
    // Both serials go through the same helper, so a sign octet present on one side only cannot
    // hide a match.
    if (detail::without_sign_octet(entry.serial_number) == serial)
      return {RevocationStatus::Revoked{entry.revocation_date}};
  }
  return {RevocationStatus::Good{}};
}

}  // namespace quirelet::sign
