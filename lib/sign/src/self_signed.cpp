/*
 * Builds a self-signed X.509 certificate in DER and returns it parsed from its final bytes. The
 * certificate body is assembled first, then signed with the key whose public half it carries, and
 * body, algorithm and signature are wrapped together. A separate helper derives eight-byte serials
 * from a name and a time.
 */
#include "quirelet/sign/self_signed.hpp"

#include "oids.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/time.hpp"

namespace quirelet::sign {
namespace {

constexpr std::string_view kEmailProtection = "1.3.6.1.5.5.7.3.4";
constexpr std::string_view kAdobeAuthenticDocumentsTrust = "1.2.840.113583.1.1.5";

bool is_leap(std::uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month, day and time carry over; 29 February becomes the 28th when the target year is not a leap
// year, as that day would not exist.
UtcDateTime years_later(const UtcDateTime& start, std::uint32_t years) {
  UtcDateTime end = start;
  end.year += years;
  if (end.month == 2 && end.day == 29 && !is_leap(end.year)) end.day = 28;
  return end;
}

}  // namespace

Bytes encode_extension(std::string_view oid, bool critical, ByteView value) {
  static constexpr std::uint8_t kTrue[] = {0xFF};
  // DER leaves out a field that equals its default, so a non-critical extension omits the flag
  // instead of writing FALSE.
  if (critical) return der_sequence({der_oid(oid), der_element(0x01, kTrue), der_element(0x04, value)});
  return der_sequence({der_oid(oid), der_element(0x04, value)});
}

Result<Certificate> create_self_signed_certificate(const DistinguishedName& subject, const SigningKey& key,
                                                   const UtcDateTime& not_before, std::uint32_t validity_years,
                                                   ByteView serial) {
  const DigestAlgorithm digest =
      key.public_key.get<KeyAlgorithm::EcP384>() != nullptr ? DigestAlgorithm::Sha384 : DigestAlgorithm::Sha256;
  const Bytes algorithm = signature_algorithm_identifier(key, digest);
  const Bytes public_key_info = key.public_key.to_public_key_info();
  static constexpr std::uint8_t kKeyUsage[] = {0x03, 0x02, 0x06, 0xC0};  // digitalSignature, nonRepudiation
  const Bytes extensions = der_element(
      0xA3, der_sequence(
                {encode_extension(oid::kKeyUsage, true, kKeyUsage),
                 encode_extension(oid::kSubjectKeyIdentifier, false,
                                  der_element(0x04, compute_digest(DigestAlgorithm::Sha1, public_key_info))),
                 encode_extension(oid::kExtKeyUsage, false,
                                  der_sequence({der_oid(kEmailProtection), der_oid(kAdobeAuthenticDocumentsTrust)}))}));
  // X.509 versions count from zero, so 2 means v3, the version that allows extensions.
  static constexpr std::uint8_t kVersion3[] = {0x02};
  // The subject is written twice, as issuer and as subject. The algorithm bytes must match those
  // in the outer sequence below.
  const Bytes tbs = der_sequence(
      {der_element(0xA0, der_unsigned_integer(kVersion3)), der_unsigned_integer(serial), algorithm, subject.der,
       der_sequence({encode_der_time(not_before), encode_der_time(years_later(not_before, validity_years))}),
       subject.der, public_key_info, extensions});
  auto signature = sign_digest(key, digest, tbs);
  if (!signature) return std::unexpected(signature.error());
  return parse_certificate(der_sequence({tbs, algorithm, encode_bit_string(*signature)}));
}

Bytes new_id_serial(std::string_view name, std::uint64_t seconds) {
  Bytes message(name.begin(), name.end());
  // Fixed eight bytes, most significant first, so equal inputs give an equal serial.
  for (int shift = 56; shift >= 0; shift -= 8) message.push_back(static_cast<std::uint8_t>(seconds >> shift));
  Bytes digest = compute_digest(DigestAlgorithm::Sha256, message);
  digest.resize(8);
  return digest;
}

}  // namespace quirelet::sign
