#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "page_text_fixture.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

using test::add_char;
using test::lines;
using Matches = std::vector<TextMatch>;

struct FindCase {
  const char* name;
  PageText page;
  std::string_view query;
  bool match_case, whole_word;
  Matches want;
};

void check(const FindCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(c.page.find(c.query, c.match_case, c.whole_word), c.want);
}

PageText chars(std::initializer_list<std::pair<std::string, bool>> texts) {
  PageText page;
  float column = 0;
  for (const auto& [text, space_before] : texts) add_char(page, text, 0, space_before, column++, 0);
  return page;
}

TEST(PageTextFind, MatchesAreLeftmostWholeCharactersAndNeverOverlap) {
  const FindCase cases[] = {
      {"repeated letters", lines({"aaaa"}), "aa", true, false, {{0, 2}, {2, 4}}},
      {"a line change reads as a space", lines({"the end", "of it"}), "end of", true, false, {{3, 8}}},
      {"a word space", lines({"hello world"}), "o w", true, false, {{4, 6}}},
      {"inside a word", lines({"concat"}), "cat", true, false, {{3, 6}}},
      {"not present", lines({"concat"}), "dog", false, false, {}},
      {"part of a ligature covers it", chars({{"fi", false}, {"x", false}}), "f", true, false, {{0, 1}}},
      {"a ligature with its neighbour", chars({{"fi", false}, {"x", false}}), "ix", true, false, {{0, 2}}},
      {"one ligature is found once", chars({{"ff", false}, {"f", false}}), "f", true, false, {{0, 1}, {1, 2}}},
      {"a space glyph after a word space is not merged",
       chars({{"a", false}, {" ", true}, {"b", false}}),
       "a b",
       true,
       false,
       {}},
  };
  for (const FindCase& c : cases) check(c);
}

TEST(PageTextFind, QueryIsSplitAtWhiteSpace) {
  const FindCase cases[] = {
      {"empty query", lines({"a b"}), "", false, false, {}},
      {"only spaces and tabs", lines({"a b"}), " \t  \t", false, false, {}},
      {"two spaces read as one", lines({"a b"}), "a  b", false, false, {{0, 2}}},
      {"white space around and a tab between", lines({"a b"}), "\ta\tb\n", false, false, {{0, 2}}},
      {"no-break space is white space",
       lines({"a b"}),
       "a\xc2\xa0"
       "b",
       false,
       false,
       {{0, 2}}},
  };
  for (const FindCase& c : cases) check(c);
}

TEST(PageTextFind, CaseIsFoldedUnlessItMustMatch) {
  const FindCase cases[] = {
      {"upper-case query", lines({"cat"}), "CAT", false, false, {{0, 3}}},
      {"upper-case page", lines({"CAT"}), "cat", false, false, {{0, 3}}},
      {"case must match", lines({"cat"}), "CAT", true, false, {}},
      {"case matches", lines({"Cat cat"}), "cat", true, false, {{3, 6}}},
      // The dotted capital I lower-cases to two code points, i and a combining dot.
      {"full lower-case mapping", lines({"\xc4\xb0stanbul"}), "i\xcc\x87stanbul", false, false, {{0, 8}}},
      {"a typed word finds itself in capitals", lines({"ΟΔΟΣ"}), "ΟΔΟΣ", false, false, {{0, 4}}},
      {"final sigma finds a capital sigma", lines({"ΟΔΟΣ"}), "οδος", false, false, {{0, 4}}},
      {"capital sigma finds a final sigma", lines({"οδος"}), "ΟΔΟΣ", false, false, {{0, 4}}},
      {"sigma forms stay apart when case matters", lines({"οδος"}), "οδοσ", true, false, {}},
  };
  for (const FindCase& c : cases) check(c);
}

// Ligatures and the other compatibility forms match the letters a user types, on the page and
// in the query alike; a match takes the whole character of a ligature (its one glyph box) even
// when it needs only one of its letters.
TEST(PageTextFind, CompatibilityFormsMatchTheirLetters) {
  const FindCase cases[] = {
      {"fi ligature in a word", lines({"de\uFB01ned"}), "defined", false, false, {{0, 6}}},
      {"fi ligature, case must match", lines({"de\uFB01ned"}), "defined", true, false, {{0, 6}}},
      {"fi ligature, capitals typed", lines({"de\uFB01ned"}), "DEFINED", false, false, {{0, 6}}},
      {"ffi ligature", lines({"o\uFB03ce"}), "office", false, true, {{0, 4}}},
      {"fl ligature as a whole word", lines({"a \uFB02y"}), "fly", false, true, {{1, 3}}},
      {"one letter of a ligature takes all of it", lines({"\uFB01x"}), "ix", true, false, {{0, 2}}},
      {"a ligature typed in the query", lines({"defined"}), "de\uFB01ned", false, false, {{0, 7}}},
      {"full-width letters", lines({"\uFF21\uFF22\uFF23"}), "abc", false, false, {{0, 3}}},
      {"long s", lines({"\u017Fun"}), "sun", true, false, {{0, 3}}},
      {"accented letters stay accented", lines({"caf\u00E9"}), "cafe", false, false, {}},
      {"no-break space reads as a space", lines({"a\u00A0b"}), "a b", false, false, {{0, 3}}},
  };
  for (const FindCase& c : cases) check(c);
  std::u32string seen;
  const TextMatcher matcher = [&](std::span<const char32_t> sequence) {
    seen.assign(sequence.begin(), sequence.end());
    return std::vector<std::pair<std::size_t, std::size_t>>{{2, 4}};
  };
  EXPECT_EQ(lines({"de\uFB01ned"}).match_with(matcher), (Matches{{2, 3}}));
  EXPECT_EQ(seen, U"defined") << "outside matchers read the folded letters too";
}

TEST(PageTextFind, WholeWordsEndAtAnythingButLettersAndDigits) {
  const FindCase cases[] = {
      {"full stop", lines({"cat."}), "cat", false, true, {{0, 3}}},
      {"parentheses", lines({"(cat)"}), "cat", false, true, {{1, 4}}},
      {"underscore", lines({"cat_dog"}), "cat", false, true, {{0, 3}}},
      {"a letter after", lines({"cats"}), "cat", false, true, {}},
      {"a letter before", lines({"concat"}), "cat", false, true, {}},
      {"a digit after", lines({"cat9"}), "cat", false, true, {}},
      {"a letter of another script", lines({"catж"}), "cat", false, true, {}},
      {"a line change", lines({"a cat", "dog"}), "CAT", false, true, {{1, 4}}},
      {"the second of two", lines({"cats cat"}), "cat", false, true, {{4, 7}}},
  };
  for (const FindCase& c : cases) check(c);
}

TEST(PageTextFind, OutsideMatcherSeesTheSequenceAndOnlyValidPairsCount) {
  const PageText page = lines({"Ab cd", "ef"});
  std::u32string seen;
  const TextMatcher matcher = [&](std::span<const char32_t> sequence) {
    seen.assign(sequence.begin(), sequence.end());
    return std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {5, 5}, {3, 9}, {6, 8}, {2, 3}, {4, 3}};
  };
  // (5, 5) is empty, (3, 9) reaches past the 8 entries, (4, 3) is reversed; (2, 3) is the word
  // space, which belongs to the character after it.
  EXPECT_EQ(page.match_with(matcher), (Matches{{0, 2}, {4, 6}, {2, 3}}));
  EXPECT_EQ(seen, U"Ab cd ef");
  EXPECT_TRUE(page.match_with(TextMatcher{}).empty());
  EXPECT_TRUE(PageText{}.match_with(matcher).empty());
  EXPECT_EQ(seen, U"");
}

}  // namespace
}  // namespace quirelet::render
