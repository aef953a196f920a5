// A form that asks viewers to make its fields' appearances is loaded and written again for a
// page that shows one of its fields, and so is a page holding a comment stored without an
// appearance; any other page is drawn from the file's own bytes: it comes out the same either
// way, so the whole file is not read for it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quirelet/engine/display_bytes.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Page 1 holds a text field whose widget has no appearance; the other pages hold what the
// case names, and the last page has no /Annots at all.
struct PageCase {
  const char* name;
  const char* annots;  // the page's /Annots entries; empty for none
  bool holds_fields;
  bool lacks_comment_appearance;
};

const std::vector<PageCase>& page_cases() {
  static const std::vector<PageCase> cases{
      {"the text field's widget", "[6 0 R]", true, false},
      {"a link only", "[7 0 R]", false, false},
      {"a field dictionary without a subtype", "[7 0 R 8 0 R]", true, false},
      {"a field merged into an annotation of another subtype", "[9 0 R]", true, true},
      {"a text note, then a stray number before a widget", "[10 0 R 5 6 0 R]", false, true},
      {"no annotations", "", false, false},
  };
  return cases;
}

base::SharedBytes form_file(bool need_appearances) {
  const auto& cases = page_cases();
  testing::PdfBuilder pdf;
  std::string kids;
  for (std::size_t i = 0; i < cases.size(); ++i) kids += std::to_string(11 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(cases.size()) + " >>");
  pdf.add(std::string("<< /Fields [6 0 R 8 0 R 9 0 R] /NeedAppearances ") + (need_appearances ? "true" : "false") +
          " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add_stream("", "0 0 1 rg 100 100 50 50 re f");
  pdf.add(
      "<< /FT /Tx /T (Dish) /V (Soup) /Type /Annot /Subtype /Widget /F 4 /Rect [50 700 300 730] /P 11 0 R "
      "/DA (/Helv 14 Tf 0 g) >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [50 50 100 100] /Border [0 0 0] >>");
  pdf.add("<< /FT /Tx /T (Side) /Kids [] /V (Rice) >>");
  pdf.add(
      "<< /FT /Tx /T (Main) /V (Beans) /Type /Annot /Subtype /Square /Rect [50 600 300 630] "
      "/DA (/Helv 14 Tf 0 g) >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>");
  for (const PageCase& page : cases) {
    const std::string annots = *page.annots != '\0' ? std::string(" /Annots ") + page.annots : "";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R" + annots + " >>");
  }
  const std::string file = pdf.build("/Root 1 0 R");
  return base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end()));
}

TEST(ShownPageBytes, OnlyAPageShowingAFieldOrABareCommentIsDrawnWithTheAppearancesMade) {
  const base::SharedBytes file = form_file(true);
  const auto& cases = page_cases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const PageCase& page = cases[index];
    SCOPED_TRACE(page.name);
    render::RenderDocument opened = render::RenderDocument::open_page(file, {}, index);
    ASSERT_NE(opened.parsed(), nullptr);
    EXPECT_EQ(page_holds_fields(*opened.parsed(), index), page.holds_fields);
    EXPECT_EQ(page_lacks_comment_appearances(*opened.parsed(), index), page.lacks_comment_appearance);
    const base::SharedBytes shown = shown_page_bytes(opened, file, std::nullopt, index);
    EXPECT_EQ(shown.same_block(file), !page.holds_fields && !page.lacks_comment_appearance);
    // Drawn from the bytes with the appearances made, the page looks as it does from its own.
    render::RenderDocument made = render::RenderDocument::open_page(display_bytes(file, std::nullopt), {}, index);
    render::RenderRequest request;
    request.page = index;
    const render::RenderResult from_shown = render::RenderDocument::open_page(shown, {}, index).run_job(request);
    const render::RenderResult from_made = made.run_job(request);
    ASSERT_FALSE(from_shown.error) << *from_shown.error;
    ASSERT_FALSE(from_made.error) << *from_made.error;
    EXPECT_EQ(from_shown.pixels, from_made.pixels);
  }
}

TEST(ShownPageBytes, APageOutsideTheParseCountsAsShowingFields) {
  const base::SharedBytes file = form_file(true);
  render::RenderDocument opened = render::RenderDocument::open_page(file, {}, 1);
  ASSERT_NE(opened.parsed(), nullptr);
  EXPECT_TRUE(page_holds_fields(*opened.parsed(), 99));
}

// A form that asks for nothing has its fields drawn from its own bytes; a comment without an
// appearance still gets one.
TEST(ShownPageBytes, AFormAskingForNoAppearancesIsDrawnFromItsOwnBytes) {
  const base::SharedBytes file = form_file(false);
  render::RenderDocument opened = render::RenderDocument::open_page(file, {}, 0);
  EXPECT_TRUE(shown_page_bytes(opened, file, std::nullopt, 0).same_block(file));
  render::RenderDocument with_note = render::RenderDocument::open_page(file, {}, 4);
  EXPECT_FALSE(shown_page_bytes(with_note, file, std::nullopt, 4).same_block(file));
}

}  // namespace
}  // namespace quirelet::engine
