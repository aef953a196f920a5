#pragma once
// The stages one signature check hands over to: the common last stage of a verified signature,
// the legacy form, document time-stamps, and the byte-range reading they all start with.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/signature_report.hpp"
#include "quirelet/sign/validation_cache.hpp"

namespace quirelet::sign {

struct ValidationInput {
  const cos::CosDocument& document;
  std::span<const std::uint8_t> file;
  std::span<const Certificate> trusted;
  ValidationCache& cache;
};

// The two signed pieces file[0, l1) and file[o2, end).
struct SignedRange {
  std::uint64_t l1 = 0;
  std::uint64_t o2 = 0;
  std::uint64_t end = 0;
};

enum class RangeProblem : std::uint8_t { NoValidRange, DoesNotMatch, NotExcluded, NotHexadecimal };

struct SignedContents {
  SignedRange range;
  std::vector<std::uint8_t> contents;
};

// /ByteRange checked against the file and the hexadecimal value cut out of its gap.
[[nodiscard]] std::expected<SignedContents, RangeProblem> read_signed_contents(const ValidationInput& input,
                                                                               const cos::CosDictionary& value);
[[nodiscard]] std::vector<std::uint8_t> digest_signed_range(const ValidationInput& input, DigestAlgorithm algorithm,
                                                            const SignedRange& range);
// The number of cross-reference sections of the file up to `end`, at least 1.
[[nodiscard]] std::uint64_t signed_revision_number(const ValidationInput& input, std::uint64_t end);
// Unchanged when nothing but PDF white space follows `end`, else the classification.
[[nodiscard]] ChangeVerdict changes_after(const ValidationInput& input, std::uint64_t end, bool certified,
                                          std::uint8_t permission);

// The signature dictionary as the signed revision ending at `end` holds it: the object the
// current value comes from, else the signed revision's signature value with the same byte range.
struct SignedDictionary {
  cos::CosDocument revision;
  cos::CosDictionary dictionary;
};
[[nodiscard]] std::optional<SignedDictionary> signed_signature_dictionary(const ValidationInput& input,
                                                                          std::optional<cos::ObjectId> value_id,
                                                                          const cos::CosDictionary& value,
                                                                          std::uint64_t end);

void finish_signature_validation(const ValidationInput& input, SignatureReport& report, std::uint64_t signed_end,
                                 Certificate signer, std::span<const Certificate> extra,
                                 const std::optional<UtcDateTime>& signing_time,
                                 const std::optional<UtcDateTime>& unverified_timestamp);
[[nodiscard]] bool tsa_trusted_at(const UtcDateTime& time, std::span<const Certificate> pool,
                                  std::span<const Certificate> trusted, const Certificate& certificate);

void check_x509_rsa_sha1_signature(const ValidationInput& input, const cos::CosDictionary& value,
                                   SignatureReport& report, const SignedContents& signed_contents);
// What rebuilding the revision a time-stamp signed needs: the revisions already rebuilt, and the
// object the value dictionary was read from, when it is one.
struct SignedRevisionSource {
  ValidationCache& cache;
  std::optional<cos::ObjectId> value_id;
};

void validate_document_timestamp(const cos::CosDocument& document, std::span<const std::uint8_t> file,
                                 const cos::CosDictionary& value, SignatureReport& report,
                                 const SignedRevisionSource& revisions, std::span<const Certificate> trusted);

}  // namespace quirelet::sign
