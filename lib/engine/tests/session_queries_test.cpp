// What the window asks of an open document, from documents opened as the window opens them: the
// name it goes by (the Info title when the viewer preferences ask for it and it is no
// placeholder), its file identifiers, redaction marks, page boxes and paragraphs.

#include <gtest/gtest.h>

#include <string>

#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// A one-page document named "report.pdf" with `preferences` in its catalogue and `title` (a PDF
// string, or nothing) in its Info dictionary.
std::string title_seen(const std::string& preferences, const std::string& title) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + preferences + " >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string info = title.empty() ? "" : " /Info 4 0 R";
  if (!title.empty()) pdf.add("<< /Title " + title + " >>");
  Engine engine;
  const auto id =
      engine.open_bytes("report.pdf", base::SharedBytes(testing::byte_vector(pdf.build("/Root 1 0 R" + info))), {});
  EXPECT_TRUE(id) << (id ? "" : id.error().describe());
  return id ? engine.find(*id)->display_title() : std::string();
}

TEST(DisplayTitle, TheDocumentsOwnTitleOnlyWhenAskedForAndMeaningful) {
  const std::string asked = "/ViewerPreferences << /DisplayDocTitle true >>";
  struct Case {
    std::string preferences, title, expected;
  };
  const Case cases[] = {
      {asked, "(  Quarterly figures \\t)", "Quarterly figures"},
      {"", "(Quarterly figures)", "report.pdf"},
      {"/ViewerPreferences << /DisplayDocTitle false >>", "(Quarterly figures)", "report.pdf"},
      {asked, "", "report.pdf"},
      {asked, "(   )", "report.pdf"},
      {asked, "(UnTitled)", "report.pdf"},
      {asked, "(about:blank)", "report.pdf"},
      {asked, "(Blob:https://example.org/1)", "report.pdf"},
      {asked, "(data:text/html,x)", "report.pdf"},
      {asked, "(about: our work)", "about: our work"},
      {asked, "(Untitled draft)", "Untitled draft"},
      {asked, "<FEFF00C4006E006400650072>", "\xC3\x84nder"},
      // A capital dotted I lower-cases to i and a combining dot, so this is no placeholder.
      {asked, "<FEFF0055004E005401300054004C00450044>", "UNT\xC4\xB0TLED"},
      {asked, "<FEFF00410042004F00550054003A0062006C0061006E006B>", "report.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title_seen(c.preferences, c.title), c.expected) << c.preferences << " " << c.title;
  }
}

TEST(SessionQueries, IdentifiersMarksBoxesAndParagraphsOfTheOpenDocument) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /CropBox [10 20 150 160] /Contents 5 0 R"
      " /Resources << /Font << /F1 6 0 R >> >> /Annots [7 0 R 8 0 R 9 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 120 Td (Quarterly figures) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [20 20 60 40] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [70 20 90 40] >>");
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [100 20 140 40] >>");
  Engine engine;
  const auto id = engine.open_bytes(
      "boxes.pdf", base::SharedBytes(testing::byte_vector(pdf.build("/Root 1 0 R /ID [<0102A0> <FFEE>]"))), {});
  ASSERT_TRUE(id) << id.error().describe();
  const DocumentSession& session = *engine.find(*id);

  EXPECT_EQ(session.file_ids(), (std::vector<std::vector<std::uint8_t>>{{0x01, 0x02, 0xA0}, {0xFF, 0xEE}}));
  EXPECT_EQ(session.redaction_mark_count(), 2u);
  const auto boxes = session.page_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].crop, (content::Rect{10, 20, 150, 160}));
  EXPECT_EQ(boxes[1].media, (content::Rect{0, 0, 300, 400}));
  const auto paragraphs = session.page_paragraphs(0);
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(paragraphs[0].text, "Quarterly figures");
  EXPECT_TRUE(session.page_paragraphs(1).empty());
  EXPECT_TRUE(session.page_paragraphs(7).empty());

  // Without an object model every query has its empty answer.
  DocumentSession unloaded;
  unloaded.display_name = "scan.pdf";
  EXPECT_EQ(unloaded.display_title(), "scan.pdf");
  EXPECT_TRUE(unloaded.file_ids().empty());
  EXPECT_EQ(unloaded.redaction_mark_count(), 0u);
  EXPECT_TRUE(unloaded.page_boxes().empty());
  EXPECT_TRUE(unloaded.page_paragraphs(0).empty());
}

}  // namespace
}  // namespace quirelet::engine
