// The text of free-text annotations, which a find-based redaction searches beside the page text.
#include "quirelet/redact/annotation_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

// Length is counted from the data itself, so a case can change its content without recounting; the
// newline before endstream is left out of the count.
std::string stream_body(std::string_view data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) + "\nendstream";
}

TEST(AnnotationText, FreeTextContentsAndAppearanceStrings) {
  // Objects 4 and 5 are the appearances; the annotations follow each page's content.
  const std::vector<std::string> appearances{
      stream_body("BT /Helv 12 Tf 2 20 Td (Call Murphy) Tj 0 -14 Td [(to) -250 (day)] TJ ET"),
      stream_body("BT /Helv 12 Tf 2 2 Td [(Mur) 20 (phy)] TJ ET")};
  // The first rectangle gives its corners right to left and top to bottom, and must come back
  // ordered as 100, 650, 200, 700.
  const std::string file = test::build_pdf(
      {{"",
        {"<< /Type /Annot /Subtype /FreeText /Rect [200 700 100 650] /Contents (Call Murphy) /AP << /N 4 0 R >> >>",
         "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Contents (Murphy) >>",
         "<< /Type /Annot /Subtype /FreeText /Contents (no rectangle) >>",
         "<< /Type /Annot /Subtype /FreeText /Rect [0 0 10 10] >>"}},
       {"", {"<< /Type /Annot /Subtype /FreeText /Rect [10 10 90 30] /AP << /N 5 0 R >> >>"}}},
      "", appearances);
  const cos::CosDocument document = test::load(file);
  const std::vector<AnnotationText> found = read_free_text_annotations(document);
  // Five annotations go in and two come out: the Square has the wrong subtype, one FreeText has no
  // rectangle, and another has neither contents nor an appearance.
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].page_index, 0U);
  // Contents come first, then each appearance line. The -250 in the TJ array is wide enough to
  // read as a space, while the 20 inside "Murphy" on page two is not.
  EXPECT_EQ(found[0].text, "Call Murphy\nCall Murphy\nto day");
  EXPECT_EQ(found[0].rect, (Rect{100, 650, 200, 700}));
  EXPECT_EQ(found[1].page_index, 1U);
  EXPECT_EQ(found[1].text, "Murphy") << "an appearance alone, its shown strings joined";
  EXPECT_EQ(found[1].rect, (Rect{10, 10, 90, 30}));
  EXPECT_NE(found[0].annotation_id, found[1].annotation_id);
}

}  // namespace
}  // namespace quirelet::redact
