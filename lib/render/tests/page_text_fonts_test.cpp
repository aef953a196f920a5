// Page text of fonts that carry no ToUnicode entry, end to end from a written file through the
// interpreter and the layout to search: an embedded TrueType CID font read through its own
// character map, also for the codes a partial ToUnicode entry lacks, and ligature glyphs known
// only by their glyph names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../src/page_content_text.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/cmap_predefined.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

constexpr std::string_view kGothic = "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf";

// A 300 x 100 pt page showing `content`; `fonts` may name object 5, which holds `program`, and
// object 6, which holds `extra`.
std::string one_page(std::string_view content, std::string_view fonts, std::string_view program,
                     std::string_view extra = "") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R /Resources << /Font << " +
          std::string(fonts) + " >> >> >>");
  pdf.add_stream("", content);
  pdf.add_stream("", program);
  pdf.add_stream("", extra);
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

// The Gothic face embedded as a TrueType CID font over Identity-H, the codes being glyph ids
// under the Identity ordering, CIDs of the collection under an Adobe one.
std::string gothic_cid_font(std::string_view to_unicode, std::string_view ordering = "Identity") {
  return "/G << /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+BIZUDPGothic /Encoding /Identity-H " +
         std::string(to_unicode) +
         " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+BIZUDPGothic /CIDSystemInfo << "
         "/Registry (Adobe) /Ordering (" +
         std::string(ordering) +
         ") /Supplement 0 >> /CIDToGIDMap /Identity /FontDescriptor << /Type /FontDescriptor /FontName "
         "/ABCDEF+BIZUDPGothic /Flags 4 /FontFile2 5 0 R >> >>] >>";
}

// What pdftotext reads of a file, or nothing when it is not installed or fails.
std::optional<std::string> pdftotext_of(const std::string& file) {
  constexpr std::string_view kPdftotext = "/usr/bin/pdftotext";
  if (!std::filesystem::exists(kPdftotext)) return std::nullopt;
  std::string folder = (std::filesystem::temp_directory_path() / "quirelet-text-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return std::nullopt;
  const std::filesystem::path path = std::filesystem::path(folder) / "page.pdf";
  std::ofstream(path, std::ios::binary) << file;
  const testing::ProgramResult result = testing::run_program({std::string(kPdftotext), "-q", path.string(), "-"});
  std::filesystem::remove_all(folder);
  if (result.exit_code != 0) return std::nullopt;
  return std::string(base::trim_unicode_white_space(result.output));
}

// The Adobe-Japan1 CID of a character, through the predefined Unicode encoding of the collection.
std::uint32_t japan1_cid(char32_t c) {
  const std::string_view name = "UniJIS-UCS2-H";
  const auto data = pdf_interpret::predefined_cmap_data({{name.begin(), name.end()}});
  if (!data) return 0;
  const auto cmap = pdf_interpret::parse_cmap(data->span(), pdf_interpret::CMapResolver());
  if (!cmap) return 0;
  return cmap->lookup_cid(static_cast<std::uint32_t>(c), 2).value_or(0);
}

// A ToUnicode entry that names only the first of three codes shown: the other two read as they
// would without the entry, through the collection's map by CID, else through the program's own
// character map by glyph, so text and search see all three; the entry still decides the code it
// names, even against the program. pdftotext (and mutool) read only the codes the entry names
// and lose the others, so only those are compared with it.
TEST(PageTextFonts, CodesAToUnicodeEntryLacksReadAsWithoutTheEntry) {
  const auto data = testing::read_file(std::string(kGothic));
  ASSERT_FALSE(data.empty()) << kGothic << " (Debian package fonts-morisawa-bizud-gothic)";
  const std::string program(data.begin(), data.end());
  const auto glyphs = glyphs_of(program, {"uni65E5", "uni672C", "uni8A9E"});  // 日本語
  const std::array<std::uint32_t, 3> cids{japan1_cid(U'\u65E5'), japan1_cid(U'\u672C'), japan1_cid(U'\u8A9E')};
  for (const std::uint32_t code : glyphs) ASSERT_NE(code, 0U);
  for (const std::uint32_t code : cids) ASSERT_NE(code, 0U);
  const auto to_unicode = [&](std::uint32_t code, std::string_view text) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Partial def "
           "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar <" +
           hex4(code) + "> <" + std::string(text) +
           "> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  };
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const struct {
    std::string_view name, ordering;
    const std::array<std::uint32_t, 3>* codes;
    std::string_view first;
    std::string want;
    std::size_t peer_reads;  // the leading bytes of `want` that pdftotext reads too
  } cases[] = {
      {"the program, the entry agreeing", "Identity", &glyphs, "65E5", japanese, 3},
      {"the program, the entry saying otherwise", "Identity", &glyphs, "0041", "A\xE6\x9C\xAC\xE8\xAA\x9E", 1},
      {"the collection", "Japan1", &cids, "0041", "A\xE6\x9C\xAC\xE8\xAA\x9E", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& codes = *c.codes;
    const std::string content = "BT /G 20 Tf 20 50 Td <" + hex4(codes[0]) + hex4(codes[1]) + hex4(codes[2]) + "> Tj ET";
    const std::string file =
        one_page(content, gothic_cid_font("/ToUnicode 6 0 R", c.ordering), program, to_unicode(codes[0], c.first));
    const PageText text = text_of(file);
    EXPECT_EQ(texts(text), c.want);
    EXPECT_EQ(find(text, "\xE6\x9C\xAC\xE8\xAA\x9E", false, false), (std::vector<TextMatch>{{1, 3}}));
    if (const auto peer = pdftotext_of(file)) {
      EXPECT_EQ(*peer, c.want.substr(0, c.peer_reads));
    }
  }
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
  const PageText text = text_of(one_page("BT /G 20 Tf 20 50 Td " + codes + " Tj ET", gothic_cid_font(""), program));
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
