// Each scanner against the texts users meet: whole matches, near-misses and the boundary rules.
#include "quirelet/redact/patterns.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::redact {
namespace {

// One row of the table. Matches are compared as an ordered list, so a missing, extra or reordered
// match fails the row just as a wrong substring does.
struct Case {
  RedactionPattern pattern;
  std::u32string text;
  // The matched substrings in order; empty for no match.
  std::vector<std::u32string> expected;
};

// Cuts each code point down to one char, which is good enough for failure messages only: ASCII
// survives, while a letter such as Ü turns into a lone byte that isn't valid UTF-8.
std::string narrow(const std::u32string& s) {
  return {s.begin(), s.end()};
}

TEST(PatternsTest, FindsExactlyTheExpectedMatches) {
  using P = RedactionPattern;
  // Many rows are near twins that pin one rule each. A bare run of ten digits is no phone number,
  // but the same run after an opening parenthesis is. In "555 123 4567 890" the match starts at
  // the second group. The digits of 4111 1111 1111 1111 have the Luhn sum 30 and match, while a
  // final 2 makes it 31 and doesn't. Numeric dates are held to their shape and not to the
  // calendar, so 99/99/99 matches, but 12-31/2020 mixes separators and fails.
  const Case cases[] = {
      {P::Phone, U"(555) 123-4567", {U"(555) 123-4567"}},
      {P::Phone, U"(5551234567", {U"(5551234567"}},
      {P::Phone, U"(555) 123-4567)", {U"(555) 123-4567"}},
      {P::Phone, U"+15551234567", {}},
      {P::Phone, U"5551234567", {}},
      {P::Phone, U"+1 555 123 4567", {U"+1 555 123 4567"}},
      {P::Phone, U"555-1234", {}},
      {P::Phone, U"030 12345", {U"030 12345"}},
      {P::Phone, U"(030) 1234", {U"(030) 1234"}},
      {P::Phone, U"01.02.2020", {}},
      {P::Phone, U"555 - 123 - 4567", {}},
      {P::Phone, U"555 123 4567 890", {U"123 4567 890"}},
      {P::Phone, U"x555-123-4567", {}},
      {P::Phone, U"call 555.123.4567 now", {U"555.123.4567"}},
      {P::Email, U"Write to ann.lee@example.org.", {U"ann.lee@example.org"}},
      {P::Email, U"a@b.c", {}},
      {P::Email, U"a@b.c0m", {}},
      {P::Email, U"ann@example.org-", {}},
      {P::Email, U"one@two@example.com", {U"two@example.com"}},
      {P::Email, U"x.ann@example.com", {U"x.ann@example.com"}},
      {P::Email, U"ann@.example.com", {U"ann@.example.com"}},
      {P::Email, U"a..b.@example.com", {U"a..b.@example.com"}},
      {P::Email, U"ann@example..com", {}},
      {P::CreditCard, U"4111 1111 1111 1111", {U"4111 1111 1111 1111"}},
      {P::CreditCard, U"4111-1111-1111-1112", {}},
      {P::CreditCard, U"x4111111111111111", {U"4111111111111111"}},
      {P::CreditCard, U"41111111111111111111", {}},
      {P::Ssn, U"123-45-6789", {U"123-45-6789"}},
      {P::Ssn, U"123 45 6789", {U"123 45 6789"}},
      {P::Ssn, U"123-45 6789", {U"123-45 6789"}},
      {P::Ssn, U"123-00-0000", {U"123-00-0000"}},
      {P::Ssn, U"000-12-3456", {}},
      {P::Ssn, U"666-12-3456", {}},
      {P::Ssn, U"900-12-3456", {}},
      {P::Ssn, U"1123-45-6789", {}},
      {P::Ssn, U"123-45-67890", {}},
      {P::Date, U"12/31/2020", {U"12/31/2020"}},
      {P::Date, U"2020-12-31", {U"2020-12-31"}},
      {P::Date, U"2020.1.31", {U"2020.1.31"}},
      {P::Date, U"31.12.20", {U"31.12.20"}},
      {P::Date, U"99/99/99", {U"99/99/99"}},
      {P::Date, U"12/31/202", {U"12/31/202"}},
      {P::Date, U"1/2/3", {}},
      {P::Date, U"123/4/5678", {}},
      {P::Date, U"12-31/2020", {}},
      {P::Date, U"5 March 2021", {U"5 March 2021"}},
      {P::Date, U"March 5, 2021", {U"March 5, 2021"}},
      {P::Date, U"Mar. 5, 2021", {U"Mar. 5, 2021"}},
      {P::Date, U"May. 5, 2021", {U"May. 5, 2021"}},
      {P::Date, U"MARCH 5 2021", {U"MARCH 5 2021"}},
      {P::Date, U"5 Mar. 2021", {U"5 Mar. 2021"}},
      {P::Date, U"march5,2021", {U"march5,2021"}},
      {P::Date, U"Sept 5, 2021", {}},
      {P::Date, U"5 Sept 2021", {}},
      {P::Date, U"5May2021", {}},
      {P::Date, U"May 52021", {}},
      {P::Date, U"10/10/10 10", {U"10/10/10"}},
      {P::Date, U"Ünter 5 März 2021", {}},
      {P::Date, U"", {}},
  };
  // EXPECT rather than ASSERT below lets the remaining rows run after one fails, and the message
  // names the pattern and text because the rows have no names of their own.
  for (const Case& c : cases) {
    const MatchList matches = find_pattern_matches(c.pattern, c.text);
    std::vector<std::u32string> found;
    // A match is a half-open range of indexes into the text: in "call 555.123.4567 now" it is 5 to
    // 17, so the substring has 12 characters.
    for (const auto& [start, end] : matches) found.push_back(c.text.substr(start, end - start));
    EXPECT_EQ(found, c.expected) << pattern_id(c.pattern) << " in \"" << narrow(c.text) << "\"";
  }
}

// Goes from id to pattern and back, so two ids that parsed to the same pattern would fail here
// even though both parse.
TEST(PatternsTest, IdsNameEachPatternExactly) {
  for (const std::string_view id : {"phone", "email", "credit-card", "ssn", "date"}) {
    const auto pattern = parse_redaction_pattern(id);
    // Must stop the test, since the next check dereferences the optional.
    ASSERT_TRUE(pattern.has_value()) << id;
    EXPECT_EQ(pattern_id(*pattern), id);
  }
  // Ids are compared exactly: a capital letter or an underscore in place of the hyphen gives no
  // pattern.
  EXPECT_FALSE(parse_redaction_pattern("Phone"));
  EXPECT_FALSE(parse_redaction_pattern("credit_card"));
  EXPECT_FALSE(parse_redaction_pattern(""));
}

// The second argument is the index where the name has to begin. Here "may" begins at 1, "Jun." at
// 5 and "june" at 10.
TEST(PatternsTest, MonthNamesHonourWordBoundariesAndPeriods) {
  const std::u32string text = U"xmay Jun. june";
  // The x just before "may" makes it the tail of a longer word, so it isn't a month.
  EXPECT_FALSE(match_month_name(text, 1).matched);
  const MatchStep june_short = match_month_name(text, 5);
  ASSERT_TRUE(june_short.matched);
  // The period after a short name belongs to the match: three letters and the period make 4.
  EXPECT_EQ(june_short.length, 4u);
  const MatchStep june = match_month_name(text, 10);
  ASSERT_TRUE(june.matched);
  // Also 4, but this time for four letters: stopping at the short form "jun" would give 3.
  EXPECT_EQ(june.length, 4u);
}

}  // namespace
}  // namespace quirelet::redact
