// Plural rules of every interface language, as a table of counts and the form each takes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/plural.hpp"

namespace quirelet::ui {
namespace {

// Column i of every form table below belongs to kCounts[i]. The values sit on both sides of the
// places where rules change: 4 and 5, the teens 11 to 14, and 21, 22, 101, 111 and 112, where a
// rule on the last digits parts from one on the whole number.
constexpr std::array<std::uint64_t, 16> kCounts = {0, 1, 2, 3, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 1000};

// forms takes its length from kCounts, so a count added there stops the 16-entry tables from
// compiling until they gain a column too.
struct RuleCase {
  const char* code;
  std::array<std::size_t, kCounts.size()> forms;
  std::size_t form_count;
};

// counts:        0  1  2  3  4  5 11 12 14 21 22 25 101 111 112 1000
constexpr std::array<std::size_t, 16> kOneOther = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Empty braces zero all entries: form 0 for every count.
constexpr std::array<std::size_t, 16> kSingle = {};
// Czech looks at the whole number, so 2 to 4 take form 1 but 22 takes form 2.
constexpr std::array<std::size_t, 16> kCzech = {2, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Unlike kOneOther, 0 shares the singular form with 1.
constexpr std::array<std::size_t, 16> kBelowTwo = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The last digit decides unless the last two are 11 to 14: 21 and 101 take form 0, 22 takes form
// 1, 111 and 112 take form 2.
constexpr std::array<std::size_t, 16> kEastSlavic = {2, 0, 1, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2, 2, 2};

class PluralRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(PluralRuleTest, PicksTheFormOfEachCount) {
  const auto& c = GetParam();
  const UiLanguage* language = UiLanguage::find(c.code);
  // Must stop the test here, since the loop dereferences the pointer.
  ASSERT_NE(language, nullptr);
  for (std::size_t i = 0; i < kCounts.size(); ++i) {
    EXPECT_EQ(language->plural_rule()(kCounts[i]), c.forms[i]) << c.code << " n=" << kCounts[i];
  }
  EXPECT_EQ(plural_form_count(language->plural_rule()), c.form_count);
}

INSTANTIATE_TEST_SUITE_P(Languages, PluralRuleTest,
                         testing::Values(RuleCase{"en", kOneOther, 2}, RuleCase{"ja", kSingle, 1},
                                         RuleCase{"zh-hans", kSingle, 1}, RuleCase{"zh-hant", kSingle, 1},
                                         RuleCase{"cs", kCzech, 3}, RuleCase{"pt-br", kBelowTwo, 2},
                                         RuleCase{"de", kOneOther, 2}, RuleCase{"es", kOneOther, 2},
                                         RuleCase{"fr", kBelowTwo, 2}, RuleCase{"ru", kEastSlavic, 3},
                                         RuleCase{"bg", kOneOther, 2}, RuleCase{"te", kOneOther, 2},
                                         RuleCase{"hu", kOneOther, 2}, RuleCase{"uk", kEastSlavic, 3}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "zh-hans" becomes "zhhans".
                           std::string name = info.param.code;
                           std::erase(name, '-');
                           return name;
                         });

TEST(PluralRule, EastSlavicAtTheEdgesOfItsRanges) {
  for (const std::uint64_t n : {24U, 30U, 113U, 114U, 121U, 1001U, 1011U}) {
    // The teens are tested before the last digit: 113 % 100 is 13, giving form 2, although its
    // final 3 alone would give form 1.
    const std::size_t expected = n % 100 >= 11 && n % 100 <= 14 ? 2
                                 : n % 10 == 1                  ? 0
                                 : n % 10 <= 4 && n % 10 >= 2   ? 1
                                                                : 2;
    EXPECT_EQ(plural_index_east_slavic(n), expected) << n;
  }
  EXPECT_EQ(plural_index_east_slavic(UINT64_MAX), 2U);  // ...615: ends in 15
  EXPECT_EQ(plural_index_czech(UINT64_MAX), 2U);
}

}  // namespace
}  // namespace quirelet::ui
