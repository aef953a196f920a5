// A document time-stamp: an RFC 3161 token over the signed bytes in place of a personal
// signature, proving those bytes existed at the token's time.
#include <string>
#include <vector>

#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/sign/timestamp.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

// Turns the reason read_signed_contents gives for refusing the byte range or contents into the
// sentence shown in the report.
std::string_view range_sentence(RangeProblem problem) {
  switch (problem) {
    case RangeProblem::NoValidRange: return "The timestamp has no valid byte range.";
    case RangeProblem::DoesNotMatch: return "The timestamp's byte range does not match the file.";
    case RangeProblem::NotExcluded: return "The timestamp's byte range does not exclude exactly its contents.";
    case RangeProblem::NotHexadecimal: return "The timestamp contents are not hexadecimal.";
  }
  return "";
}

// The separator goes in once there is text before it, so {"a", "b"} gives "a, b" and an empty list
// gives an empty string.
std::string join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

constexpr std::string_view kUntrustedAuthority =
    "The timestamp token is valid, but the timestamp authority is not in your list of trusted certificates.";

}  // namespace

// Fills the report step by step and returns at the first finding that settles the matter, so
// fields set earlier stay in a failing report. The order is byte range, token, digest, later
// changes, and last the trust in the authority.
void validate_document_timestamp(const cos::CosDocument& document, std::span<const std::uint8_t> file,
                                 const cos::CosDictionary& value, SignatureReport& report,
                                 const SignedRevisionSource& revisions, std::span<const Certificate> trusted) {
  const ValidationInput input{document, file, trusted, revisions.cache};
  const std::optional<cos::ObjectId> value_id = revisions.value_id;
  // This value stays in the report when the signed contents cannot be read; otherwise the one from
  // the signed revision replaces it below.
  report.modification_text = text_entry(input.document, value, "M");
  auto signed_contents = read_signed_contents(input, value);
  if (!signed_contents) return add_failure_sentence(report, range_sentence(signed_contents.error()));
  const SignedRange range = signed_contents->range;
  // The end of the signed range marks the revision the token covers. The same offset is used to
  // find the dictionary as it was then and to judge what was added afterwards.
  report.signed_end = range.end;
  report.revision = signed_revision_number(input, range.end);
  // The time the dictionary claims, as time-stamped: a later update may restate the dictionary.
  const auto signed_value = signed_signature_dictionary(input, value_id, value, range.end);
  // When the signed revision does not yield the dictionary, the time is cleared instead of keeping
  // a claim from a later revision.
  report.modification_text =
      signed_value ? text_entry(signed_value->revision, signed_value->dictionary, "M") : std::nullopt;

  auto token = check_timestamp_token(signed_contents->contents);
  if (!token) {
    return add_failure_sentence(report, "The timestamp token could not be read (" + token.error().fmt() + ").");
  }
  // Algorithm and time are recorded before the digest is compared, so a report of an altered
  // document still shows them.
  report.digest_algorithm = token->imprint_algorithm;
  report.timestamp_time = token->gen_time;
  report.algorithm_text = "RFC 3161 timestamp (" + std::string(token->imprint_algorithm.name()) + ")";
  // The file's signed bytes are hashed with the algorithm the token itself names, and the result
  // must equal the digest inside the token. This is what ties the token to this document.
  if (digest_signed_range(input, token->imprint_algorithm, range) != token->imprint_digest) {
    return add_failure_sentence(report, "The document has been altered or corrupted since the timestamp was applied.");
  }

  // A token without an extractable signer certificate is not refused yet: the changes are still
  // reported, and the missing authority leads to Unknown further down.
  const auto authority = extract_signer_certificate(signed_contents->contents);
  if (authority) {
    report.signer_name = authority->display_name();
    report.signer_certificate = *authority;
    if (!authority->is_valid_at(token->gen_time)) {
      report.status = SignatureStatus::Unknown;
      report.sentences.emplace_back("The timestamp authority's certificate was not valid at the time of timestamping.");
    }
  }

  // The changes are judged before the trust, so a change that is not permitted ends the validation
  // as a failure whoever issued the token.
  report.changes = changes_after(input, range.end, false, 2);
  switch (report.changes.kind) {
    case ChangeVerdict::Kind::Unchanged:
      report.sentences.emplace_back("This document has not been modified since this timestamp was applied.");
      break;
    case ChangeVerdict::Kind::Permitted:
      report.sentences.push_back(
          "The document has been modified since this timestamp was applied, but the changes are permitted (" +
          join(report.changes.categories) + ").");
      break;
    case ChangeVerdict::Kind::NotPermitted:
      add_failure_sentence(report,
                           "The document has been altered since this timestamp was applied in ways it does not "
                           "permit (" +
                               join(report.changes.categories) + ").");
      return;
  }

  if (!authority) {
    report.status = SignatureStatus::Unknown;
    report.sentences.emplace_back(kUntrustedAuthority);
    return;
  }
  // The token's own certificates may serve as links in the chain, but the trusted list is passed
  // separately as the place where it has to end. Both checks use the token's time, not the
  // present.
  std::vector<Certificate> pool = extract_cms_certificates(signed_contents->contents);
  pool.insert(pool.end(), input.trusted.begin(), input.trusted.end());
  const bool valid = certificate_valid_at(token->gen_time, *authority);
  const bool chained = chains_to_trusted(pool, token->gen_time, input.trusted, *authority);
  if (valid && chained) {
    report.status = SignatureStatus::Valid;
    report.sentences.emplace_back("The timestamp token is valid and its authority is trusted.");
  } else if (!chained) {
    report.status = SignatureStatus::Unknown;
    report.sentences.emplace_back(kUntrustedAuthority);
  } else {
    // The chain holds but the certificate was not valid at the token's time. No sentence is added,
    // as the validity check further up has its own.
    report.status = SignatureStatus::Unknown;
  }
}

}  // namespace quirelet::sign
