// Page text of fonts that carry no ToUnicode entry, end to end from a written file through the
// interpreter and the layout to search: an embedded TrueType CID font read through its own
// character map, and ligature glyphs known only by their glyph names.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../src/page_content_text.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

constexpr std::string_view kGothic = "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf";

// A 300 x 100 pt page showing `content`; `fonts` may name object 5, which holds `program`.
std::string one_page(std::string_view content, std::string_view fonts, std::string_view program) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R /Resources << /Font << " +
          std::string(fonts) + " >> >> >>");
  pdf.add_stream("", content);
  pdf.add_stream("", program);
  return pdf.build("/Root 1 0 R");
}

std::optional<pdf_syntax::SyntaxDocument> open(const std::string& file) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  if (!document || document->pages().empty()) return std::nullopt;
  return std::move(*document);
}

PageText text_of(const std::string& file) {
  const auto document = open(file);
  EXPECT_TRUE(document.has_value());
  if (!document) return {};
  return extract_page_content_text(document->pages().front(), pdf_interpret::InterpreterCache::create(),
                                   pdf_interpret::InterpreterSettings::make_default());
}

std::string texts(const PageText& text) {
  std::string out;
  for (const TextChar& c : text.chars) out += c.text;
  return out;
}

// The glyph ids the font's own character map gives three characters, found the way a simple
// TrueType font finds the glyphs of the names uniXXXX.
std::array<std::uint32_t, 3> glyphs_of(const std::string& program, const std::array<std::string_view, 3>& names) {
  const std::string fonts =
      "/F1 << /Subtype /TrueType /FontDescriptor << /FontFile2 5 0 R /Flags 32 >> /Encoding "
      "<< /Differences [1 /" +
      std::string(names[0]) + " /" + std::string(names[1]) + " /" + std::string(names[2]) + "] >> >>";
  const auto document = open(one_page("", fonts, program));
  std::array<std::uint32_t, 3> glyphs{};
  if (!document) return glyphs;
  const auto font_dict =
      document->pages().front().dict().get_dict("Resources")->get_dict("Font")->get_dict("F1").value();
  pdf_interpret::FontCache cache;
  const auto font =
      pdf_interpret::RenderFont::load(cache, pdf_interpret::FontResolver(), pdf_interpret::CMapResolver(), font_dict);
  if (!font) return glyphs;
  for (std::uint32_t code = 1; code <= 3; ++code) glyphs[code - 1] = font->glyph_for_code(code);
  return glyphs;
}

std::string hex4(std::uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out;
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  return out;
}

// Japanese text in an embedded TrueType CID font with Identity-H and no ToUnicode entry: the
// codes are glyph ids, and the font's own character map read backwards gives the text.
TEST(PageTextFonts, TrueTypeCidFontWithoutToUnicodeReadsItsCharacterMap) {
  const auto data = testing::read_file(std::string(kGothic));
  ASSERT_FALSE(data.empty()) << kGothic << " (Debian package fonts-morisawa-bizud-gothic)";
  const std::string program(data.begin(), data.end());
  const auto glyphs = glyphs_of(program, {"uni65E5", "uni672C", "uni8A9E"});  // 日本語
  for (const std::uint32_t glyph : glyphs) ASSERT_NE(glyph, 0U);
  const std::string codes = "<" + hex4(glyphs[0]) + hex4(glyphs[1]) + hex4(glyphs[2]) + ">";
  const std::string fonts =
      "/G << /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+BIZUDPGothic /Encoding /Identity-H /DescendantFonts [<< "
      "/Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+BIZUDPGothic /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor "
      "/FontName /ABCDEF+BIZUDPGothic /Flags 4 /FontFile2 5 0 R >> >>] >>";
  const PageText text = text_of(one_page("BT /G 20 Tf 20 50 Td " + codes + " Tj ET", fonts, program));
  EXPECT_EQ(texts(text), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_EQ(find(text, "\xE6\x9C\xAC\xE8\xAA\x9E", false, false), (std::vector<TextMatch>{{1, 3}}));
}

// A Type 1 font whose ligature glyphs are named fi, fl and ffi by the encoding's Differences
// alone: the text keeps the ligature characters the names stand for, and search finds the
// words typed with plain letters, each match spanning the ligature glyph's whole box.
TEST(PageTextFonts, LigaturesNamedByGlyphNamesAreFoundByTheirLetters) {
  const std::string fonts =
      "/L << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences "
      "[1 /fi /fl /ffi] >> >>";
  const PageText text = text_of(one_page("BT /L 12 Tf 20 50 Td (de\\001ned \\002y o\\003ce) Tj ET", fonts, ""));
  EXPECT_EQ(texts(text),
            "de\xEF\xAC\x81ned \xEF\xAC\x82y o\xEF\xAC\x83"
            "ce");
  const struct {
    std::string_view query;
    bool whole_word;
    std::vector<TextMatch> want;
  } cases[] = {{"defined", true, {{0, 6}}},
               {"fly", true, {{7, 9}}},
               {"office", true, {{10, 14}}},
               {"fined", false, {{2, 6}}},
               {"fined", true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(find(text, c.query, false, c.whole_word), c.want);
  }
  // The match of "fined" starts where the ligature's glyph starts, though it needs only its i.
  const std::vector<TextRect> rects = selection_rects(text, 2, 6);
  ASSERT_EQ(rects.size(), 1U);
  EXPECT_FLOAT_EQ(rects.front()[0], text.chars[2].x0);
  EXPECT_FLOAT_EQ(rects.front()[2], text.chars[5].x1);
}

}  // namespace
}  // namespace quirelet::render
