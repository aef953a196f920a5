/*
 * Checks which source decides a glyph's advance, in thousandths of the text size: the document's
 * width table, a matching standard font or the font program. Two tests call the functions for
 * embedded Type 1 and TrueType programs directly and see an absent answer as nullopt. The other
 * two go through RenderFont, as text showing does, where an absent answer has become 0. The last
 * of these also reads codes from a byte string, so each step depends on the length the previous
 * one returned.
 */
#include "quirelet/pdf-interpret/glyph_advance.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cmap_fixture.hpp"
#include "font_fixture.hpp"
#include "type1_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace testing;  // fixtures and charstring operator codes

// May be absent on the machine: one test then skips, while the mixed one passes over its TrueType
// rows and still runs the Type 1 rows.
const std::filesystem::path kTrueTypeFile = "/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf";

// A Widths table decides whenever there is one. Without it the code is turned into a glyph name,
// and the name is looked up in the standard font that BaseFont matches. The 600 in the charstrings
// is never the answer, so /Test, which matches no standard font, gives nullopt.
TEST(GlyphAdvance, EmbeddedType1ProgramsUseWidthsThenTheStandardMatch) {
  const std::vector<Type1Op> square{{0}, {600},        op(kHsbw), {100}, {0},          op(kRmoveto),   {500},
                                    {0}, op(kRlineto), {0},       {500}, op(kRlineto), op(kClosepath), op(kEndchar)};
  // The program has no B, so code 66 has no width unless Differences renames it, although
  // Helvetica has one for B. WinAnsiEncoding puts bullet at 149, a code that StandardEncoding
  // leaves empty, so that row depends on the dictionary's encoding.
  const std::string program = type1_program({{"A", square}, {"bullet", square}});
  const struct {
    const char* label;
    const char* entries;  // extra font dictionary entries
    std::uint8_t code;
    std::optional<float> expected;
  } cases[] = {
      {"program's own encoding names A, Helvetica's width", "/BaseFont /Helvetica", 65, 667.0F},
      {"Differences name it", "/BaseFont /Helvetica /Encoding << /Differences [66 /A] >>", 66, 667.0F},
      {"base encoding names bullet", "/BaseFont /Helvetica /Encoding /WinAnsiEncoding", 149, 350.0F},
      {"program does not encode the code", "/BaseFont /Helvetica", 66, std::nullopt},
      {"no standard match, no program widths", "/BaseFont /Test", 65, std::nullopt},
      {"the width table decides", "/BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [500]", 65, 500.0F},
      {"outside the table: MissingWidth", "/BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [500]", 66, 42.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    const int file = doc.add_stream("", program);
    // MissingWidth 42 is present in each case but must show up only where a Widths table exists
    // and the code lies outside it; the rows without a table would otherwise return 42 instead of
    // a standard width or nullopt.
    const int descriptor =
        doc.add("<< /Type /FontDescriptor /Flags 32 /MissingWidth 42 /FontFile " + std::to_string(file) + " 0 R >>");
    const int font = doc.add(std::string("<< /Type /Font /Subtype /Type1 ") + c.entries + " /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R >>");
    const auto loaded = load_type1_font(doc.dict(font), FontResolver(), CMapResolver());
    ASSERT_TRUE(loaded.has_value());
    const auto* type1 = std::get_if<Type1Font::Type1>(&loaded->program);
    ASSERT_NE(type1, nullptr);
    EXPECT_EQ(type1_program_advance_width(*type1, c.code), c.expected);
  }
}

TEST(GlyphAdvance, EmbeddedTrueTypeUsesWidthsThenHmtx) {
  if (!std::filesystem::exists(kTrueTypeFile)) GTEST_SKIP() << "no TrueType file";
  const auto data = quirelet::testing::read_file(kTrueTypeFile);
  // Built from iterators, so the zero bytes of the binary font are kept.
  const std::string text(data.begin(), data.end());
  const struct {
    const char* label;
    std::string entries;
    std::uint8_t code;
    // In the last row the descriptor has no MissingWidth, so a code outside the table gets the
    // default of 0 and not the program's advance.
    std::optional<float> expected;  // none: the program's advance
  } rows[] = {
      {"no Widths: the program's advance", "", 65, std::nullopt},
      {"Widths entry", "/FirstChar 65 /LastChar 65 /Widths [321]", 65, 321.0F},
      {"code outside FirstChar..LastChar: MissingWidth", "/FirstChar 65 /LastChar 65 /Widths [321]", 200, 0.0F},
  };
  for (const auto& c : rows) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    const int file = doc.add_stream("", text);
    const int descriptor = doc.add("<< /Type /FontDescriptor /Flags 32 /FontFile2 " + std::to_string(file) + " 0 R >>");
    const int font = doc.add("<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans " + c.entries +
                             " /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
    const auto loaded = load_truetype_font(doc.dict(font), FontResolver(), CMapResolver());
    ASSERT_TRUE(loaded.has_value());
    const auto* embedded = std::get_if<TrueTypeFont::Embedded>(&loaded->form);
    ASSERT_NE(embedded, nullptr);
    // The glyph of "A" is passed for each row, even for code 200. This shows that the code alone
    // indexes the table and that the glyph counts only when there is no Widths.
    const std::uint32_t glyph = embedded->glyph_ids.at("A");
    // The -1 is no possible advance; if the program gave none, the check against 667 below would
    // fail.
    const float expected = c.expected.value_or(embedded->blob->advance_width(glyph).value_or(-1));
    EXPECT_EQ(embedded_truetype_advance_width(*embedded, c.code, glyph), expected);
    // Liberation Sans is metric-compatible with Helvetica: A is 667 of 1000.
    if (!c.expected) {
      EXPECT_NEAR(expected, 667.0F, 0.5F);
    }
  }
}

// What text showing sees: RenderFont::advance_width of fonts loaded from their dictionaries.
RenderFont loaded_font(const SyntaxDict& dict) {
  // The cache lives only for this call. The returned font shares ownership of its record, so it
  // remains usable afterwards.
  FontCache cache;
  const auto font = RenderFont::load(cache, FontResolver(), CMapResolver(), dict);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. A failed load is reported here and the caller goes on with a default RenderFont.
  EXPECT_TRUE(font && !font->fallback);
  return font.value_or(RenderFont{});
}

TEST(GlyphAdvance, TextShowingGetsTheProgramBasedAdvances) {
  // The outline is empty on purpose, since only advances matter here.
  const std::vector<Type1Op> square{{0}, {600}, op(kHsbw), {100}, {0}, op(kRmoveto), op(kClosepath), op(kEndchar)};
  const std::string type1 = type1_program({{"A", square}});
  const bool have_truetype = std::filesystem::exists(kTrueTypeFile);
  std::string truetype;
  if (have_truetype) {
    const auto data = quirelet::testing::read_file(kTrueTypeFile);
    truetype.assign(data.begin(), data.end());
  }
  // The row for /Test expects 0 where type1_program_advance_width reports nullopt: RenderFont has
  // to give text showing a number. In the last row the range 32 to 126 does not contain 200, so
  // the result is 0 and hmtx is not consulted.
  const struct {
    const char* label;
    const char* entries;
    const char* file_key;  // FontFile for the Type 1 program, FontFile2 for the TrueType one
    std::uint32_t code;
    double expected;
  } cases[] = {
      {"Type 1 program, no Widths, Helvetica's A", "/Subtype /Type1 /BaseFont /Helvetica", "FontFile", 65, 667},
      {"Type 1 program without a standard match", "/Subtype /Type1 /BaseFont /Test", "FontFile", 65, 0},
      {"Type 1 program with Widths", "/Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 65 /Widths [400]",
       "FontFile", 65, 400},
      // Liberation Sans (2048 units per em) advances A by 1366 units: 666.99 of 1000.
      {"TrueType without Widths: hmtx through glyph lookup", "/Subtype /TrueType /BaseFont /LiberationSans",
       "FontFile2", 65, 667},
      {"TrueType space", "/Subtype /TrueType /BaseFont /LiberationSans", "FontFile2", 32, 278},
      {"TrueType with Widths, code outside them", "/Subtype /TrueType /FirstChar 32 /LastChar 126 /Widths [250]",
       "FontFile2", 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const bool is_truetype = std::string_view(c.file_key) == "FontFile2";
    if (is_truetype && !have_truetype) continue;
    FontDocument doc;
    const int file = doc.add_stream("", is_truetype ? truetype : type1);
    const int descriptor = doc.add("<< /Type /FontDescriptor /Flags 32 /" + std::string(c.file_key) + " " +
                                   std::to_string(file) + " 0 R >>");
    const int font = doc.add(std::string("<< /Type /Font ") + c.entries + " /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R >>");
    const auto advance = loaded_font(doc.dict(font)).advance_width(c.code);
    EXPECT_NEAR(advance[0], c.expected, 0.5);
    // These fonts write horizontally, so the vertical part must be exactly 0.
    EXPECT_EQ(advance[1], 0);
  }
}

// One- and two-byte codes: 20..7F are one byte (CIDs 100..), 8140..8141 two bytes (CIDs 500..).
constexpr std::string_view kMixedEncoding =
    "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
    "2 begincidrange <20> <7F> 100 <8140> <8141> 500 endcidrange";

TEST(GlyphAdvance, Type0CodesAdvanceByTheirCids) {
  struct Step {
    std::uint32_t code;
    std::size_t length;
    std::array<double, 2> advance;
    // Displacement from the vertical origin to the horizontal one, hence the negated signs; it
    // stays {0, 0} for horizontal writing.
    std::array<double, 2> origin;
  };
  struct Case {
    const char* label;
    std::string encoding;  // a name, or "M" for kMixedEncoding
    std::string metrics;   // descendant entries
    // Texts with zero bytes are built with an explicit length, since a plain literal would be cut
    // at its first zero.
    std::string text;
    std::vector<Step> steps;
  };
  // With Identity-V and no W2 the origin is half the width across and 880 up: width 500 gives
  // {-250, -880}, the default 1000 gives {-500, -880}. W2 [-900 300 800] supplies advance and
  // origin itself, while CID 2 falls back to DW2 and half of DW 400, {-200, -700}. In the mixed
  // text FF 21 has no mapping, so FF alone is consumed as code 0, and 21 is read afresh as CID
  // 101, which takes DW 10.
  const Case cases[] = {
      {"Identity-H with W, DW absent",
       "/Identity-H",
       "/W [1 [500 600]]",
       std::string("\x00\x01\x00\x02\x00\x03", 6),
       {{1, 2, {500, 0}, {0, 0}}, {2, 2, {600, 0}, {0, 0}}, {3, 2, {1000, 0}, {0, 0}}}},
      {"Identity-V without W2 or DW2",
       "/Identity-V",
       "/W [1 [500]]",
       std::string("\x00\x01\x00\x02", 4),
       {{1, 2, {0, -1000}, {-250, -880}}, {2, 2, {0, -1000}, {-500, -880}}}},
      {"Identity-V with W2 and DW2",
       "/Identity-V",
       "/W2 [1 [-900 300 800]] /DW2 [700 -950] /DW 400",
       std::string("\x00\x01\x00\x02", 4),
       {{1, 2, {0, -900}, {-300, -800}}, {2, 2, {0, -950}, {-200, -700}}}},
      {"mixed lengths; an unmapped byte is code 0 of CID 0",
       "M",
       "/W [0 [333] 100 [250] 500 [750]] /DW 10",
       std::string("\x20\x81\x40\xFF\x21", 5),
       {{0x20, 1, {250, 0}, {0, 0}},
        {0x8140, 2, {750, 0}, {0, 0}},
        {0, 1, {333, 0}, {0, 0}},
        {0x21, 1, {10, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FontDocument doc;
    // Added in each case but referred to only by "M"; the other cases name a predefined encoding.
    const int encoding = doc.add_stream("", cmap_testing::program(kMixedEncoding));
    const std::string encoding_entry = c.encoding == "M" ? std::to_string(encoding) + " 0 R" : c.encoding;
    const int number = doc.add("<< /Subtype /Type0 /BaseFont /Sample /Encoding " + encoding_entry +
                               " /DescendantFonts [<< " + c.metrics + " >>] >>");
    const RenderFont font = loaded_font(doc.dict(number));
    ASSERT_EQ(font.font_kind(), FontKind::Type0);
    const auto bytes = quirelet::testing::bytes(c.text);
    std::size_t position = 0;
    for (const Step& step : c.steps) {
      // read_code returns the code and the number of bytes used. The loop advances by that length,
      // so a wrong one would misplace the codes after it.
      const auto [code, length] = font.read_code(bytes, position);
      EXPECT_EQ(code, step.code) << "at " << position;
      EXPECT_EQ(length, step.length) << "at " << position;
      EXPECT_EQ(font.advance_width(code), step.advance) << "code " << code;
      EXPECT_EQ(font.vertical_origin(code), step.origin) << "code " << code;
      position += length;
    }
    // Makes sure that the steps cover the whole text and no trailing bytes went unread.
    EXPECT_EQ(position, bytes.size());
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
