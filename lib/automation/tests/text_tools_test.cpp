// Rewriting a paragraph through the text_edit tool: text that fits the paragraph's box is laid
// out in it, and a result whose text runs on below the box says so.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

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

}  // namespace
}  // namespace quirelet::automation
