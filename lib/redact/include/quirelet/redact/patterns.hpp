#pragma once
// Hand-written scanners that find sensitive text (telephone numbers, e-mail addresses, payment
// card numbers, social-security numbers, dates) in a page's text so it can be marked. They work
// on Unicode scalar values and know nothing of pages; positions count characters.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quirelet::redact {

// The matchers' short names and the redaction dialog's names (after its labels) both name the
// five values; one byte either way.
enum class RedactionPattern : std::uint8_t {
  Phone = 0,
  Email = 1,
  CreditCard = 2,
  Ssn = 3,
  Date = 4,
  PhoneNumbers = Phone,
  EmailAddresses = Email,
  CreditCards = CreditCard,
  SocialSecurityNumbers = Ssn,
  Dates = Date
};

using CharSpan = std::span<const char32_t>;

// Whether a match starts at the position tried, and how many characters it takes.
struct MatchStep {
  bool matched = false;
  std::size_t length = 0;
};

// (start, end) position pairs, end exclusive, ascending and never overlapping.
using MatchList = std::vector<std::pair<std::size_t, std::size_t>>;

// "phone", "email", "credit-card", "ssn", "date", compared exactly.
[[nodiscard]] std::optional<RedactionPattern> parse_redaction_pattern(std::string_view id) noexcept;
[[nodiscard]] std::string_view pattern_id(RedactionPattern pattern) noexcept;

[[nodiscard]] MatchList find_pattern_matches(RedactionPattern pattern, CharSpan text);

// Each matcher is called with `at` inside `text`.
[[nodiscard]] MatchStep match_phone(CharSpan text, std::size_t at);
[[nodiscard]] MatchStep match_email(CharSpan text, std::size_t at);
[[nodiscard]] MatchStep match_credit_card(CharSpan text, std::size_t at);
[[nodiscard]] MatchStep match_ssn(CharSpan text, std::size_t at);
[[nodiscard]] MatchStep match_date(CharSpan text, std::size_t at);
[[nodiscard]] MatchStep match_month_name(CharSpan text, std::size_t at);

[[nodiscard]] bool is_email_symbol(char32_t c) noexcept;
[[nodiscard]] bool has_non_ascii_letter(CharSpan text) noexcept;

}  // namespace quirelet::redact
