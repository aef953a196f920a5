// Page text of fonts that carry no ToUnicode entry, end to end from a written file through the
// interpreter and the layout to search: an embedded TrueType CID font read through its own
// character map, also for the codes a partial ToUnicode entry lacks, or through CIDs that are
// characters, and ligature glyphs known only by their glyph names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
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

// The glyph ids the font's own character map gives characters (at most 255), found the way a
// simple TrueType font finds the glyphs of the names uniXXXX.
std::vector<std::uint32_t> glyphs_of(const std::string& program, const std::vector<std::string>& names) {
  std::string differences;
  for (const std::string& name : names) differences += " /" + name;
  const std::string fonts =
      "/F1 << /Subtype /TrueType /FontDescriptor << /FontFile2 5 0 R /Flags 32 >> /Encoding "
      "<< /Differences [1" +
      differences + "] >> >>";
  const auto document = open(one_page("", fonts, program));
  std::vector<std::uint32_t> glyphs(names.size(), 0);
  if (!document) return glyphs;
  const auto font_dict =
      document->pages().front().dict().get_dict("Resources")->get_dict("Font")->get_dict("F1").value();
  pdf_interpret::FontCache cache;
  const auto font =
      pdf_interpret::RenderFont::load(cache, pdf_interpret::FontResolver(), pdf_interpret::CMapResolver(), font_dict);
  if (!font) return glyphs;
  for (std::uint32_t code = 1; code <= names.size(); ++code) glyphs[code - 1] = font->glyph_for_code(code);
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
  const std::vector<std::uint32_t> cids{japan1_cid(U'\u65E5'), japan1_cid(U'\u672C'), japan1_cid(U'\u8A9E')};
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
    const std::vector<std::uint32_t>* codes;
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
    EXPECT_EQ(text.find("\xE6\x9C\xAC\xE8\xAA\x9E", false, false), (std::vector<TextMatch>{{1, 3}}));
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
  EXPECT_EQ(text.find("\xE6\x9C\xAC\xE8\xAA\x9E", false, false), (std::vector<TextMatch>{{1, 3}}));
}

// The program with the named tables left out of its table directory.
std::string without_tables(const std::string& program, const std::vector<std::string_view>& dropped) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(program[at]) << 8 |
                                      static_cast<std::uint8_t>(program[at + 1]));
  };
  const auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  const auto put32 = [](std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < u16(4); ++i) {
    if (std::ranges::find(dropped, std::string_view(program).substr(12 + 16 * i, 4)) == dropped.end()) {
      kept.push_back(12 + 16 * i);
    }
  }
  std::string head = program.substr(0, 4);
  head += static_cast<char>(kept.size() >> 8);
  head += static_cast<char>(kept.size() & 0xFF);
  head += std::string(6, '\0');
  std::string body;
  const std::size_t start = 12 + 16 * kept.size();
  for (const std::size_t record : kept) {
    head += program.substr(record, 8);  // tag and checksum
    put32(head, static_cast<std::uint32_t>(start + body.size()));
    put32(head, u32(record + 12));
    body += program.substr(u32(record + 8), u32(record + 12));
    body.resize((body.size() + 3) / 4 * 4, '\0');
  }
  return head + body;
}

// Czech text in DejaVu Sans embedded whole as a TrueType CID font over Identity-H without a
// ToUnicode entry. Where the CIDs are glyph ids, the font's own character map read backwards
// gives the text (pdftotext takes the glyph ids for characters and reads letters nobody wrote).
// Where the producer numbered the glyphs by their characters, through a CIDToGIDMap stream, the
// character map tells the same, and a program stripped of its character map and glyph names
// leaves the CIDs themselves to tell, as pdftotext reads them; glyph ids never are.
TEST(PageTextFonts, IdentityCidFontWithoutToUnicodeReadsTheProgramThenTheCids) {
  constexpr std::string_view kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const auto data = testing::read_file(std::string(kDejaVu));
  ASSERT_FALSE(data.empty()) << kDejaVu << " (Debian package fonts-dejavu-core)";
  const std::string whole(data.begin(), data.end());
  const std::string stripped = without_tables(whole, {"cmap", "post"});
  ASSERT_LT(stripped.size(), whole.size());
  const std::u32string czech =
      U"Toto je pokusn\u00FD text s \u010De\u0161tinou \u2013 \u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED\u00E9";
  std::string want;
  std::vector<std::string> names;
  for (const char32_t c : czech) {
    base::append_utf8(want, c);
    names.push_back("uni" + hex4(c));
  }
  const std::vector<std::uint32_t> glyphs = glyphs_of(whole, names);
  for (const std::uint32_t glyph : glyphs) ASSERT_NE(glyph, 0U);
  std::string glyph_codes, character_codes, cid_to_gid;
  for (std::size_t i = 0; i < czech.size(); ++i) {
    glyph_codes += hex4(glyphs[i]);
    character_codes += hex4(czech[i]);
    if (cid_to_gid.size() < 2 * (czech[i] + 1)) cid_to_gid.resize(2 * (czech[i] + 1), '\0');
    cid_to_gid[2 * czech[i]] = static_cast<char>(glyphs[i] >> 8);
    cid_to_gid[2 * czech[i] + 1] = static_cast<char>(glyphs[i] & 0xFF);
  }
  const struct {
    std::string_view name;
    const std::string* program;
    const std::string* codes;
    std::string_view map;
    std::string want;
    bool peer_agrees;
  } cases[] = {
      {"glyph ids, the whole face", &whole, &glyph_codes, "/Identity", want, false},
      {"characters, the whole face", &whole, &character_codes, "6 0 R", want, true},
      {"characters, no character map or glyph names", &stripped, &character_codes, "6 0 R", want, true},
      {"glyph ids, no character map or glyph names", &stripped, &glyph_codes, "/Identity", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fonts =
        "/G << /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+DejaVuSans /Encoding /Identity-H /DescendantFonts [<< "
        "/Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+DejaVuSans /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 600 /CIDToGIDMap " +
        std::string(c.map) +
        " /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontFile2 5 0 R >> >>] >>";
    const std::string file = one_page("BT /G 10 Tf 5 50 Td <" + *c.codes + "> Tj ET", fonts, *c.program, cid_to_gid);
    const PageText text = text_of(file);
    EXPECT_EQ(texts(text), c.want);
    if (!c.want.empty()) {
      EXPECT_EQ(text.find("\xC4\x8D\x65\xC5\xA1tinou", false, true).size(), 1U);  // češtinou
    }
    if (const auto peer = pdftotext_of(file); peer && c.peer_agrees) {
      EXPECT_EQ(*peer, c.want);
    }
  }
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
    EXPECT_EQ(text.find(c.query, false, c.whole_word), c.want);
  }
  // The match of "fined" starts where the ligature's glyph starts, though it needs only its i.
  const std::vector<TextRect> rects = text.selection_rects(2, 6);
  ASSERT_EQ(rects.size(), 1U);
  EXPECT_FLOAT_EQ(rects.front()[0], text.chars[2].x0);
  EXPECT_FLOAT_EQ(rects.front()[2], text.chars[5].x1);
}

}  // namespace
}  // namespace quirelet::render
