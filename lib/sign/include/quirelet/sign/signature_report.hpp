#pragma once
// What validating one signature found: where it sits, what its dictionary claims, what the checks
// found, and a status with the English sentences that explain it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/digest.hpp"

namespace quirelet::sign {

// What changed after signing: nothing (or not compared), only permitted categories, or at least
// one category the signature does not permit (then only those are listed).
struct ChangeVerdict {
  enum class Kind : std::uint8_t { Unchanged, Permitted, NotPermitted };
  Kind kind = Kind::Unchanged;
  std::vector<std::string> categories;
  friend bool operator==(const ChangeVerdict&, const ChangeVerdict&) = default;
};

enum class SignatureStatus : std::uint8_t { Valid = 0, Unknown = 1, Invalid = 2 };

struct SignatureReport {
  std::optional<std::uint64_t> page_index;
  std::optional<content::Rect> rect;
  ChangeVerdict changes;
  std::optional<Certificate> signer_certificate;
  std::string field_name;
  std::vector<Certificate> certificate_chain;
  std::vector<std::string> sentences;
  std::optional<std::string> signer_name;
  std::optional<std::string> modification_text;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<std::string> subfilter;
  std::optional<std::string> algorithm_text;
  std::uint64_t revision = 0;
  std::uint64_t signed_end = 0;
  std::optional<UtcDateTime> claimed_signing_time;
  std::optional<UtcDateTime> timestamp_time;
  bool certified = false;
  std::uint8_t permission = 2;
  bool is_signed = false;  // not `signed`, a C++ keyword
  bool visible = false;
  bool document_timestamp = false;
  bool has_timestamp_token = false;
  SignatureStatus status = SignatureStatus::Unknown;
  std::optional<DigestAlgorithm> digest_algorithm;
  friend bool operator==(const SignatureReport&, const SignatureReport&) = default;
};

// Status 2 and the sentence.
void add_failure_sentence(SignatureReport& report, std::string_view text);
// Status 1 and "Vellumor can't check this signature yet: {detail}."
void add_unsupported_sentence(SignatureReport& report, std::string_view detail);
// Status 2 and the altered-document sentence.
void add_altered_sentence(SignatureReport& report);

inline constexpr std::string_view kAlteredSentence =
    "The document has been altered or corrupted since the signature was applied.";

}  // namespace quirelet::sign
