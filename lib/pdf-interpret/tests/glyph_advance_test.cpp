#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/glyph_advance.hpp"
#include "type1_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace testing;  // fixtures and charstring operator codes

const std::filesystem::path kTrueTypeFile = "/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf";

TEST(GlyphAdvance, EmbeddedType1ProgramsUseWidthsThenTheStandardMatch) {
  const std::vector<Type1Op> square{{0},   {600}, op(kHsbw),    {100},       {0},       op(kRmoveto), {500}, {0},
                                    op(kRlineto), {0}, {500}, op(kRlineto), op(kClosepath), op(kEndchar)};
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
    const int descriptor = doc.add("<< /Type /FontDescriptor /Flags 32 /MissingWidth 42 /FontFile " +
                                   std::to_string(file) + " 0 R >>");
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
  const std::string text(data.begin(), data.end());
  const struct {
    const char* label;
    std::string entries;
    std::uint8_t code;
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
    const std::uint32_t glyph = embedded->glyph_ids.at("A");
    const float expected = c.expected.value_or(embedded->blob->advance_width(glyph).value_or(-1));
    EXPECT_EQ(embedded_truetype_advance_width(*embedded, c.code, glyph), expected);
    // Liberation Sans is metric-compatible with Helvetica: A is 667 of 1000.
    if (!c.expected) {
      EXPECT_NEAR(expected, 667.0F, 0.5F);
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
