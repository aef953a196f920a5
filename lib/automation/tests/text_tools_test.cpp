// Rewriting a paragraph through the text_edit tool: text that fits the paragraph's box is laid
// out in it, and a result whose text runs on below the box says so.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/records/page_texts.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::automation {
namespace {

// Two lines of Helvetica 12, 14 points apart, at the left margin.
std::string two_line_paragraph() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 14 TL 72 700 Td (A paragraph of two lines that) Tj T* (ends here) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

TEST(TextTools, ParagraphEditsThatOutgrowTheBoxSaySo) {
  ToolSession session;
  fixtures::open_in(session, two_line_paragraph());
  fixtures::open_in(session, two_line_paragraph(), "b.pdf");
  const Json fits = fixtures::call(session, "text_edit", R"({"doc": 2, "page": 1, "paragraph": 1,
      "text": "Two short lines that fit"})");
  ASSERT_TRUE(fits.is_object()) << fits;
  EXPECT_EQ(fits.at("paragraph").at("text"), "Two short lines that fit");
  EXPECT_FALSE(fits.contains("warning"));

  // Longer text runs on below the box, and the result says so.
  const Json longer = fixtures::call(session, "text_edit", R"({"doc": 1, "page": 1, "paragraph": 1,
      "text": "A much longer text that cannot possibly be set in the two lines this paragraph has on its page"})");
  ASSERT_TRUE(longer.is_object()) << longer;
  EXPECT_EQ(longer.at("warning"),
            "the new text needs 4 lines but the paragraph's box holds 2: it runs on below the box, over whatever "
            "stands there");
  EXPECT_EQ(longer.at("paragraph").at("lines"), 4);
}

// The records are numbered from start + 1 and placed on the page as it is shown: a quarter turn
// moves a line to the top-right, a page without width still places it, a box that is not a
// number keeps its four items.
TEST(TextTools, LineRecordsAreNumberedFromTheStartAndPlacedOnTheShownPage) {
  edit::TextLine line;
  line.text = "Total";
  line.base_font = "Helvetica";
  line.bbox = {72, 700, 200, 712};
  line.size = 12.125;
  const std::vector<edit::TextLine> lines{line, line};
  const render::PageGeometry turned{{0, 0, 612, 792}, {792, 612}, 90};
  const Json items = describe_text_lines(lines, 5, turned);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].at("line"), 6);
  EXPECT_EQ(items[1].at("line"), 7);
  EXPECT_EQ(items[0].at("rect"), Json::array({700, 72, 712, 200}));
  EXPECT_EQ(items[0].at("size"), 12.13);
  const Json flat = describe_text_lines(lines, 0, render::PageGeometry{{0, 0, 0, 792}, {0, 792}, 0});
  EXPECT_EQ(flat[0].at("rect").size(), 4u) << flat;
  edit::TextLine lost = line;
  lost.bbox = {std::nan(""), 700, 200, 712};
  lost.size = std::numeric_limits<double>::infinity();
  const Json unplaced = describe_text_lines(std::vector<edit::TextLine>{lost}, 0, turned);
  EXPECT_EQ(unplaced[0].at("rect").size(), 4u) << unplaced;
  EXPECT_TRUE(unplaced[0].at("size").is_null()) << unplaced;
  edit::TextParagraph paragraph;
  paragraph.line_indices = {0, 1, 2};
  paragraph.bbox = line.bbox;
  const Json paragraphs = describe_text_paragraphs(std::vector<edit::TextParagraph>{paragraph}, 2, turned);
  EXPECT_EQ(paragraphs[0].at("paragraph"), 3);
  EXPECT_EQ(paragraphs[0].at("lines"), Json::array({1, 2, 3}));
  edit::ImagePlacement form;
  form.kind = edit::PlacementKind::Form;
  form.bounds = {72, 700, 200, 712};
  const Json images = describe_page_images(std::vector<edit::ImagePlacement>{form}, 0, turned);
  EXPECT_EQ(images[0].at("image"), 1);
  EXPECT_EQ(images[0].at("kind"), "form");
  EXPECT_EQ(images[0].at("pixels"), Json::array({0, 0}));
}

// A page's text comes back as the caller's own copy: a page that shows words gives them with one
// line id and one space flag per character; a page that draws nothing gives three empty lists.
TEST(TextTools, PageTextIsAnOwnedCopyOfTheJobsText) {
  testing::PdfBuilder blank;
  blank.add("<< /Type /Catalog /Pages 2 0 R >>");
  blank.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  blank.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  ToolSession session;
  const std::uint64_t worded = fixtures::open_in(session, fixtures::letter_pages(2));
  const std::uint64_t empty = fixtures::open_in(session, blank.build("/Root 1 0 R"), "blank.pdf");

  render::RenderDocument opened = engine::open_for_reading(*session.engine.find(worded));
  const auto second = extract_page_text(opened, 1);
  ASSERT_TRUE(second.has_value()) << second.error();
  const OwnedPageText& text = *second;
  EXPECT_EQ(page_text_string(text), "Page 2 hello world");
  EXPECT_EQ(text.line_ids.size(), text.chars.size());
  EXPECT_EQ(text.space_before.size(), text.chars.size());

  render::RenderDocument nothing = engine::open_for_reading(*session.engine.find(empty));
  const auto none = extract_page_text(nothing, 0);
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_TRUE(none->chars.empty());
  EXPECT_TRUE(none->line_ids.empty());
  EXPECT_TRUE(none->space_before.empty());
}

}  // namespace
}  // namespace quirelet::automation
