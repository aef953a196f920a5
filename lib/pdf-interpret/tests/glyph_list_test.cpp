#include "quirelet/pdf-interpret/glyph_list.hpp"

#include <gtest/gtest.h>

namespace quirelet::pdf_interpret {
namespace {

TEST(GlyphList, NamesStandForTheirText) {
  struct Case {
    std::string_view name;
    std::optional<std::u32string_view> want;
  };
  const Case cases[] = {
      {"zcaron", U"\u017E"},     {"afii10017", U"\u0410"},
      {"nbspace", U"\u00A0"},    {"sfthyphen", U"\u00AD"},
      {"dotlessj", U"\uF6BE"},   {"apple", U"\uF8FF"},
      {"Euro", U"\u20AC"},       {"dalethatafpatah", U"\u05D3\u05B2"},
      {"parenleftbig", U"("},    {"summationdisplay", U"\u2211"},
      {"backslashBigg", U"\\"},  {"integraltext", U"\u222B"},
      {"Zcaron ", std::nullopt}, {"zcaron.sc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(glyph_list_text(c.name), c.want);
  }
}

TEST(GlyphList, ReverseTableChoosesOneNamePerValue) {
  struct Case {
    char32_t value;
    std::optional<std::string_view> want;
  };
  const Case cases[] = {
      {0x20, "space"},       {0xA0, "nbspace"},    {0xAD, "sfthyphen"},     {0x2126, "Ohm"},
      {0x2206, "Delta"},     {0x434, "afii10069"}, {0x2207, "gradient"},    {0x2329, "angleleft"},
      {0x2211, "summation"}, {0x28, "parenleft"},  {0x1F600, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.value));
    EXPECT_EQ(glyph_list_name(c.value), c.want);
  }
}

// Every name the reverse table hands out is found again by name and stands for its value: the
// lookup by name reaches the whole list, not only the names written above.
TEST(GlyphList, EveryNameOfTheReverseTableIsFoundByName) {
  std::size_t names = 0;
  for (char32_t value = 0; value < 0x30000; ++value) {
    const auto name = glyph_list_name(value);
    if (!name) continue;
    ++names;
    const auto text = glyph_list_text(*name);
    ASSERT_TRUE(text.has_value()) << *name;
    ASSERT_FALSE(text->empty()) << *name;
    EXPECT_EQ(static_cast<std::uint32_t>(text->front()), static_cast<std::uint32_t>(value)) << *name;
  }
  EXPECT_GT(names, 3000U);
}

TEST(GlyphList, UniNamesAndTheTableGiveUnicodeValues) {
  struct Case {
    std::string_view name;
    std::optional<char32_t> uni, unicode;
  };
  const Case cases[] = {
      {"uni20AC", U'\u20AC', U'\u20AC'},
      {"u1F600", U'\U0001F600', U'\U0001F600'},
      {"uni1F600", U'\U0001F600', U'\U0001F600'},
      {"uniD800", std::nullopt, std::nullopt},
      {"uni+20ac", U'\u20AC', U'\u20AC'},
      {"uni", std::nullopt, std::nullopt},
      {"u", std::nullopt, U'u'},  // a glyph-list name of its own
      {"uniFFFFFFFFF", std::nullopt, std::nullopt},
      {"u110000", std::nullopt, std::nullopt},
      {"A", std::nullopt, U'A'},
      {"dalethatafpatah", std::nullopt, U'\u05D3'},
      {"uniXYZ", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_uni_glyph_name(c.name), c.uni);
    EXPECT_EQ(glyph_name_to_unicode(c.name), c.unicode);
  }
}

// The ZapfDingbats names read as the characters of their glyphs: the check marks a form's check
// boxes show, the circle of a radio button, the ballot cross, the circled digits, the arrows.
TEST(GlyphList, DingbatsNamesGiveTheirGlyphsCharacters) {
  struct Case {
    std::string_view name;
    std::optional<char32_t> unicode;
  };
  const Case cases[] = {
      {"a1", U'\u2701'},    {"a19", U'\u2713'},     {"a20", U'\u2714'},  {"a24", U'\u2718'},  {"a71", U'\u25CF'},
      {"a73", U'\u25A0'},   {"a35", U'\u2605'},     {"a120", U'\u2460'}, {"a161", U'\u2192'}, {"a191", U'\u27BE'},
      {"a0", std::nullopt}, {"a999", std::nullopt}, {"a", U'a'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(glyph_name_to_unicode(c.name), c.unicode);
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
