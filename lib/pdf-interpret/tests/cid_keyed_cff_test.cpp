/*
 * Builds small CID-keyed CFF programs with cid_keyed_cff and checks how a CID leads to a glyph and
 * its outline, first on CffFontBlob itself and then through a complete Type 0 font. Built-in
 * name-keyed programs serve as the contrast, since lookups by CID and by name each work on one
 * sort of program. One test repeats the lookups from several threads on freshly created blobs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cff_fixture.hpp"
#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/standard_fonts.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::cid_keyed_cff;
using testing::CidGlyph;
using testing::FontDocument;

base::SharedBytes bytes_of(const std::string& text) {
  return base::SharedBytes(quirelet::testing::byte_vector(text));
}

TEST(CidKeyedCff, FindsGlyphsByCidThroughTheCharset) {
  // Glyphs 1 to 3 carry CIDs 5, 9 and 5 again: the first glyph of a CID wins.
  const auto blob = CffFontBlob::create(bytes_of(cid_keyed_cff({{5}, {9}, {5}})));
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(blob->is_cid_keyed());
  // The three listed glyphs plus the .notdef that the fixture puts first.
  ASSERT_EQ(blob->glyph_count(), 4U);
  // CID 7 lies between two mapped CIDs and 1000 lies past them. 0x10000 does not fit in 16 bits:
  // cut down to 0 it would wrongly find glyph 0.
  const std::pair<std::uint32_t, std::optional<std::uint32_t>> cases[] = {
      {0, 0}, {5, 1}, {9, 2}, {7, std::nullopt}, {1000, std::nullopt}, {0x10000, std::nullopt}};
  for (const auto& [cid, glyph] : cases) EXPECT_EQ(blob->glyph_for_cid(cid), glyph) << "CID " << cid;
  EXPECT_FALSE(blob->glyph_for_name(".notdef").has_value()) << "CID-keyed programs name no glyphs";

  const auto named = CffFontBlob::create(standard_font_program(StandardFont::Helvetica));
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->glyph_for_cid(0).has_value()) << "a name-keyed program has no CIDs";
  EXPECT_EQ(named->glyph_for_name(".notdef"), 0U);
}

// The built-in programs are shared by every worker thread: the first lookups may race to build
// the charset index, and all of them must see it whole.
TEST(CidKeyedCff, CharsetLookupsFromSeveralThreadsAgree) {
  const auto cid_keyed = CffFontBlob::create(bytes_of(cid_keyed_cff({{5}, {9}, {300}})));
  const auto named = CffFontBlob::create(standard_font_program(StandardFont::TimesRoman));
  ASSERT_TRUE(cid_keyed && named);
  // Each thread counts into its own element, so the counters need no lock, and the expectations
  // run on the main thread afterwards.
  std::vector<int> failures(8, 0);
  {
    // The inner scope matters: leaving it joins the jthreads, so every count is final before it is
    // read.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 50; ++round) {
          if (cid_keyed->glyph_for_cid(300) != 3U || cid_keyed->glyph_for_cid(6).has_value()) ++failures[t];
          if (!named->glyph_for_name("zcaron") || named->glyph_for_name("no-such-glyph")) ++failures[t];
        }
      });
    }
  }
  for (const int failed : failures) EXPECT_EQ(failed, 0);
}

TEST(CidKeyedCff, Type0FontsDrawTheGlyphOfTheCid) {
  FontDocument doc;
  const int program = doc.add_stream("/Subtype /CIDFontType0C", cid_keyed_cff({{5}, {9, 0, 300}}));
  const int number = doc.add(
      "<< /Subtype /Type0 /BaseFont /Sample /Encoding /Identity-H /DescendantFonts [<< "
      "/Subtype /CIDFontType0 /FontDescriptor << /FontFile3 " +
      std::to_string(program) + " 0 R >> >>] >>");
  FontCache cache;
  const auto font = RenderFont::load(cache, FontResolver(), CMapResolver(), doc.dict(number));
  ASSERT_TRUE(font && !font->fallback);
  // Identity-H turns each code into the same CID, and the charset turns that into a glyph. CID 6
  // is not in the charset, so it falls back to glyph 0.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{5, 1}, {9, 2}, {0, 0}, {6, 0}};
  for (const auto& [code, glyph] : cases) EXPECT_EQ(font->glyph_for_code(code), glyph) << "code " << code;
  // Glyph 2 draws a square of 300 from (100, 0): one contour of three lines and a close.
  const Path path = font->glyph_outline(2, 9);
  ASSERT_EQ(path.size(), 5U);
  // The outline starts at (100, 0); the first line goes to (400, 0) and the second, at index 2, to
  // (400, 300).
  EXPECT_EQ(path[0], PathElement(path_el::MoveTo{{100, 0}}));
  EXPECT_EQ(path[2], PathElement(path_el::LineTo{{400, 300}}));
  EXPECT_EQ(path[4], PathElement(path_el::ClosePath{}));
}

TEST(CidKeyedCff, GlyphsOfAMissingSubfontDrawNothing) {
  // Glyph 1 names subfont 1 of two, glyph 2 subfont 3 of two.
  const auto blob = CffFontBlob::create(bytes_of(cid_keyed_cff({{5, 1}, {9, 3}}, 2)));
  ASSERT_NE(blob, nullptr);
  // The bad subfont number of glyph 2 costs only that glyph: the program still loads and glyph 1
  // keeps its five path elements.
  EXPECT_EQ(blob->glyph_outline(1).size(), 5U);
  EXPECT_TRUE(blob->glyph_outline(2).empty());
  EXPECT_TRUE(blob->glyph_outline(3).empty()) << "no such glyph";
}

}  // namespace
}  // namespace quirelet::pdf_interpret
