/*
 * Checks how a simple font's dictionary becomes a width table and an encoding, and which glyph
 * names the built-in encodings give. Most cases parse a dictionary straight from text with
 * dict_of; those that need indirect objects build a small PDF in FontDocument, since a reference
 * resolves only with a document behind it. Results are reduced to plain lists or counts before
 * they are compared, so that an entry that should be absent fails a test just as a wrong value
 * does.
 */
#include "quirelet/pdf-interpret/font_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::dict_of;

// Pairs come out in ascending code order. An empty table and a full table of empty slots both give
// an empty list, so a test that must tell them apart also checks the table's size.
std::vector<std::pair<int, float>> present(const SimpleFontWidths& widths) {
  std::vector<std::pair<int, float>> out;
  for (std::size_t code = 0; code < widths.widths.size(); ++code) {
    if (widths.widths[code]) out.emplace_back(static_cast<int>(code), *widths.widths[code]);
  }
  return out;
}

TEST(ReadSimpleWidths, WalksFirstCharToLastChar) {
  struct Case {
    std::string_view name, dict;
    bool table;
    std::vector<std::pair<int, float>> want;
  };
  // The 51 widths are 0 to 50, given to codes from 250 up: 250 gets 0, 255 gets 5, and the widths
  // 6 to 50 have no code to go to. The pair for 250 also shows that a width of 0 counts as
  // present.
  std::vector<std::pair<int, float>> high;
  for (int code = 250; code <= 255; ++code) high.emplace_back(code, static_cast<float>(code - 250));
  std::string fifty_one = "<< /FirstChar 250 /LastChar 300 /Widths [";
  for (int i = 0; i < 51; ++i) fifty_one += std::to_string(i) + " ";
  fifty_one += "] >>";
  const Case cases[] = {
      {"fewer widths than codes", "<< /FirstChar 32 /LastChar 34 /Widths [500 600] >>", true, {{32, 500}, {33, 600}}},
      {"codes past 255 ignored", fifty_one, true, high},
      {"a non-number is consumed",
       "<< /FirstChar 10 /LastChar 12 /Widths [500 (x) 700] >>",
       true,
       {{10, 500}, {12, 700}}},
      {"reals", "<< /FirstChar 0 /LastChar 0 /Widths [250.5] >>", true, {{0, 250.5f}}},
      {"LastChar missing", "<< /FirstChar 32 /Widths [500] >>", false, {}},
      {"Widths not an array", "<< /FirstChar 32 /LastChar 32 /Widths 500 >>", false, {}},
      {"FirstChar negative", "<< /FirstChar -1 /LastChar 3 /Widths [1 2] >>", false, {}},
      {"FirstChar beyond 255", "<< /FirstChar 300 /LastChar 310 /Widths [1 2] >>", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleFontWidths widths = read_simple_widths(dict_of(c.dict), std::nullopt);
    // A dictionary with unusable entries gives no table at all, while FirstChar 300 is accepted
    // and gives 256 slots that are all empty.
    EXPECT_EQ(widths.widths.size(), c.table ? 256U : 0U);
    EXPECT_EQ(present(widths), c.want);
    EXPECT_EQ(widths.missing_width, 0);
  }
}

TEST(ReadSimpleWidths, MissingWidthComesFromTheGivenDictionary) {
  // The 111 here is a decoy: it may show up only when the font itself is passed as the second
  // argument, never when another dictionary or nothing is.
  const auto font = dict_of("<< /FirstChar 32 /MissingWidth 111 >>");
  EXPECT_EQ(read_simple_widths(font, dict_of("<< /MissingWidth 333 >>")).missing_width, 333);
  EXPECT_EQ(read_simple_widths(font, font).missing_width, 111) << "a Type 3 font reads its own";
  EXPECT_EQ(read_simple_widths(font, std::nullopt).missing_width, 0);
  EXPECT_EQ(read_simple_widths(font, dict_of("<< /MissingWidth /No >>")).missing_width, 0);
}

TEST(ReadSimpleWidths, FollowsReferences) {
  testing::FontDocument doc;
  const int width = doc.add("640");
  // Three array items for codes 65 to 67: a direct number, a reference to the object holding 640,
  // and object 99, which the fixture does not define.
  const int widths = doc.add("[500 " + std::to_string(width) + " 0 R 99 0 R]");
  const int font = doc.add("<< /FirstChar 65 /LastChar 67 /Widths " + std::to_string(widths) + " 0 R >>");
  EXPECT_EQ(present(read_simple_widths(doc.dict(font), std::nullopt)),
            (std::vector<std::pair<int, float>>{{65, 500}, {66, 640}}))
      << "a reference that does not resolve is consumed and leaves its code absent";
}

TEST(ReadSimpleEncoding, ReadsBaseEncodingsAndDifferences) {
  struct Case {
    std::string_view name, dict;
    BaseEncoding base;
    std::map<std::uint8_t, std::string> differences;
  };
  using enum BaseEncoding;
  // In Differences a number sets the current code, and a name takes that code and moves on by one.
  // So [65 /A /B 10.7 /C] names 65 and 66, then 10.7 is cut to 10. Names that land outside 0 to
  // 255 are dropped but still advance: from -1, /x is lost and /y gets 0.
  const Case cases[] = {
      {"name", "<< /Encoding /WinAnsiEncoding >>", WinAnsi, {}},
      {"mac roman", "<< /Encoding /MacRomanEncoding >>", MacRoman, {}},
      {"mac expert", "<< /Encoding /MacExpertEncoding >>", MacExpert, {}},
      {"standard", "<< /Encoding /StandardEncoding >>", Standard, {}},
      {"unknown name", "<< /Encoding /Foo >>", BuiltIn, {}},
      {"a number", "<< /Encoding 5 >>", BuiltIn, {}},
      {"no encoding", "<< >>", BuiltIn, {}},
      {"case matters", "<< /Encoding /winansiencoding >>", BuiltIn, {}},
      {"differences with reals",
       "<< /Encoding << /BaseEncoding /MacRomanEncoding /Differences [65 /A /B 10.7 /C] >> >>",
       MacRoman,
       {{65, "A"}, {66, "B"}, {10, "C"}}},
      {"negative start", "<< /Encoding << /Differences [-1 /x /y] >> >>", BuiltIn, {{0, "y"}}},
      {"past 255", "<< /Encoding << /Differences [255 /a /b] >> >>", BuiltIn, {{255, "a"}}},
      {"later name wins", "<< /Encoding << /Differences [5 /a 5 /b (skip) /c] >> >>", BuiltIn, {{5, "b"}, {6, "c"}}},
      {"non-UTF-8 name", "<< /Encoding << /Differences [1 /#FF#FE] >> >>", BuiltIn, {{1, "{non-ascii key}"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleEncoding encoding = read_simple_encoding(dict_of(c.dict));
    EXPECT_EQ(encoding.base, c.base);
    EXPECT_EQ(encoding.differences, c.differences);
  }
}

TEST(ReadSimpleEncoding, FollowsReferencesToTheDictionaryAndArray) {
  testing::FontDocument doc;
  const int differences = doc.add("[32 /space /exclam]");
  const int encoding =
      doc.add("<< /BaseEncoding /StandardEncoding /Differences " + std::to_string(differences) + " 0 R >>");
  const int font = doc.add("<< /Encoding " + std::to_string(encoding) + " 0 R >>");
  const SimpleEncoding got = read_simple_encoding(doc.dict(font));
  EXPECT_EQ(got.base, BaseEncoding::Standard);
  EXPECT_EQ(got.differences, (std::map<std::uint8_t, std::string>{{32, "space"}, {33, "exclam"}}));
}

// Starts at 1 because code 0 gives .notdef even for BuiltIn; counting it would add one to each
// total and make BuiltIn's nonzero.
int count_codes(BaseEncoding base) {
  int count = 0;
  for (int code = 1; code < 256; ++code)
    count += builtin_encoding_glyph_name(base, static_cast<std::uint8_t>(code)) ? 1 : 0;
  return count;
}

TEST(BuiltinEncodings, HoldTheTablesOfThePdfReference) {
  using enum BaseEncoding;
  EXPECT_EQ(count_codes(Standard), 149);
  EXPECT_EQ(count_codes(MacExpert), 165);
  EXPECT_EQ(count_codes(MacRoman), 208 + 15) << "with the Mac OS Roman additions for its gaps";
  // 32 to 40 are 9 codes and 41 to 255 are 215, so each code from 32 up has a name, including
  // otherwise unused ones such as 129, which reads as bullet.
  EXPECT_EQ(count_codes(WinAnsi), 9 + 215) << "32 to 40, and every code above 40";
  EXPECT_EQ(count_codes(BuiltIn), 0);
  int symbol = 0;
  int dingbats = 0;
  // Unlike count_codes, this loop includes code 0, so a name given to it would change both totals.
  for (int code = 0; code < 256; ++code) {
    symbol += symbol_encoding_glyph_name(static_cast<std::uint8_t>(code)) ? 1 : 0;
    dingbats += zapf_dingbats_encoding_glyph_name(static_cast<std::uint8_t>(code)) ? 1 : 0;
  }
  EXPECT_EQ(symbol, 189);
  EXPECT_EQ(dingbats, 202);

  struct Case {
    BaseEncoding base;
    int code;
    std::optional<std::string_view> want;
  };
  // Many of these codes are ones on which the tables disagree: 39 is quoteright in Standard but
  // quotesingle in WinAnsi, and 173 is sfthyphen in WinAnsi but notequal in MacRoman.
  const Case cases[] = {
      {Standard, 0, ".notdef"},     {BuiltIn, 0, ".notdef"},
      {Standard, 39, "quoteright"}, {Standard, 96, "quoteleft"},
      {Standard, 225, "AE"},        {Standard, 160, std::nullopt},
      {WinAnsi, 39, "quotesingle"}, {WinAnsi, 128, "Euro"},
      {WinAnsi, 160, "nbspace"},    {WinAnsi, 173, "sfthyphen"},
      {WinAnsi, 129, "bullet"},     {WinAnsi, 20, std::nullopt},
      {WinAnsi, 41, "parenright"},  {MacRoman, 202, "nbspace"},
      {MacRoman, 219, "currency"},  {MacRoman, 173, "notequal"},
      {MacRoman, 240, "apple"},     {MacRoman, 128, "Adieresis"},
      {MacRoman, 20, std::nullopt}, {MacExpert, 36, "dollaroldstyle"},
      {MacExpert, 190, "AEsmall"},  {MacExpert, 65, std::nullopt},
      {BuiltIn, 65, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(builtin_encoding_glyph_name(c.base, static_cast<std::uint8_t>(c.code)), c.want);
  }
  EXPECT_EQ(symbol_encoding_glyph_name(97), "alpha");
  EXPECT_EQ(zapf_dingbats_encoding_glyph_name(33), "a1");
}

TEST(BuiltinEncodings, MacCodesOfGlyphNames) {
  // The reverse lookup is not a strict inverse: Euro and currency both lead to 219, while looking
  // up 219 in MacRoman gives currency.
  EXPECT_EQ(mac_code_for_glyph_name("Euro"), 219) << "the Mac OS Roman addition wins";
  EXPECT_EQ(mac_code_for_glyph_name("currency"), 219);
  EXPECT_EQ(mac_code_for_glyph_name("nbspace"), 202);
  EXPECT_EQ(mac_code_for_glyph_name("A"), 65);
  EXPECT_EQ(mac_code_for_glyph_name("apple"), 240);
  EXPECT_FALSE(mac_code_for_glyph_name("").has_value());
  EXPECT_FALSE(mac_code_for_glyph_name("Zcaron").has_value());
}

}  // namespace
}  // namespace quirelet::pdf_interpret
