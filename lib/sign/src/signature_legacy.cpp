// The older signature form whose /Contents holds only an RSA value over the SHA-1 digest of the
// signed bytes, with the signer's certificates in /Cert.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/verify.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

// The bytes of the next String element of a /Cert array from `position` on, each element
// resolved; elements of other kinds are passed over, and the end of the array gives none.
std::optional<Bytes> next_string_element(const cos::CosDocument& document, const cos::CosArray& array,
                                         std::size_t& position) {
  // The position moves forward before the element's kind is tested, so a skipped element is not
  // read again and the caller's next call resumes right after the string just returned.
  while (position < array.size()) {
    const cos::ObjectRef element = document.resolve(array[position++]);
    if (const auto* string = element->as_string()) return string->bytes;
  }
  return std::nullopt;
}

// /Cert may be one string or an array of strings, so both are first gathered into one list and
// then parsed. Array order is kept, because the caller takes the front certificate as the
// signer's. A missing entry, or one of another kind, gives an empty list.
std::vector<Certificate> read_cert_entry(const cos::CosDocument& document, const cos::CosDictionary& value) {
  std::vector<Bytes> strings;
  if (const cos::CosObject* entry = value.get("Cert")) {
    const cos::ObjectRef resolved = document.resolve(*entry);
    if (const auto* string = resolved->as_string()) {
      strings.push_back(string->bytes);
    } else if (const auto* array = resolved->as_array()) {
      std::size_t position = 0;
      while (auto bytes = next_string_element(document, *array, position)) strings.push_back(std::move(*bytes));
    }
  }
  std::vector<Certificate> certificates;
  for (const Bytes& bytes : strings) {
    if (auto certificate = parse_certificate(bytes)) certificates.push_back(std::move(*certificate));
  }
  return certificates;
}

}  // namespace

void check_x509_rsa_sha1_signature(const ValidationInput& input, const cos::CosDictionary& value,
                                   SignatureReport& report, const SignedContents& signed_contents) {
  const std::vector<Certificate> certificates = read_cert_entry(input.document, value);
  if (certificates.empty()) return add_failure_sentence(report, "The signer's certificate is not in the signature.");
  Certificate signer = certificates.front();

  Bytes signature;
  auto element = read_element(signed_contents.contents, true);
  // An error from unwrapping the octet string is folded back into `element`, so the single test
  // below reports both a failed parse and a value of the wrong type.
  if (element) {
    auto octets = element->first.octet_string_bytes("signature");
    if (!octets) {
      element = std::unexpected(octets.error());
    } else {
      signature = octets->to_vector();
    }
  }
  if (!element) {
    return add_failure_sentence(report, "The signature could not be read (" + element.error().fmt() + ").");
  }

  // These fields are filled before the value is verified, so a report that ends in failure still
  // names the signer and the algorithm.
  report.digest_algorithm = DigestAlgorithm::Sha1;
  report.algorithm_text = signer.public_key.display_name() + " with SHA-1";
  report.signer_name = signer.display_name();
  const auto digest = digest_signed_range(input, DigestAlgorithm::Sha1, signed_contents.range);
  Notes notes;
  // /Contents carries a bare RSA value here, so the scheme and digest are fixed by the format
  // instead of being read from the signature.
  const SignatureAlgorithm algorithm{SignatureScheme::RsaPkcs1v15, DigestAlgorithm::Sha1, std::nullopt,
                                     DigestAlgorithm::Sha1};
  auto verified = verify_signature_value(signer.public_key, algorithm, DigestAlgorithm::Sha1, digest, signature, notes);
  // The result has two levels: an error means the check could not be completed, while false means
  // it ran and the value does not match. In both cases the signer is stored here, because the
  // shared last stage is not reached.
  if (!verified || !*verified) report.signer_certificate = signer;
  if (!verified) {
    if (verified.error().is<SignError::Unsupported>()) return add_unsupported_sentence(report, verified.error().text());
    return add_failure_sentence(report, "The signature could not be verified (" + verified.error().fmt() + ").");
  }
  if (!*verified) return add_altered_sentence(report);
  for (const std::string& note : notes) report.sentences.push_back(note);
  report.sentences.emplace_back("The signature uses the legacy adbe.x509.rsa_sha1 format.");
  report.sentences.emplace_back(kWarningSha1);
  // Only a verified value gets this far. The signer is moved out, while `certificates` keeps its
  // own copy of it and is passed whole as the extra certificates. Neither a signing time nor a
  // time-stamp is supplied by this form.
  finish_signature_validation(input, report, signed_contents.range.end, std::move(signer), certificates, std::nullopt,
                              std::nullopt);
}

}  // namespace quirelet::sign
