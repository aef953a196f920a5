// The text lines and paragraphs the export reads from a page: its streams walked in turn with
// the text state carried across, and the form XObjects they draw walked where they are drawn.
#include "quirelet/edit/export_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/testing/testing.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

// One page of the given streams drawing with Helvetica as F1, the form Fa showing "F", and the
// form Fs, which has no resources of its own, so it finds itself in the page's and draws itself.
cos::CosDocument page_with_forms(const std::vector<std::string>& streams) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [6 0 R] /Count 1 >>");
  pdf.add(test::kHelvetica);
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 10 0]",
                 "BT /F1 12 Tf 0 0 Td (F) Tj ET");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "BT /F1 12 Tf 0 0 Td (S) Tj ET /Fs Do");
  std::string contents;
  for (std::size_t i = 0; i < streams.size(); ++i) contents += std::to_string(7 + i) + " 0 R ";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" + contents +
          "] /Resources << /Font << /F1 3 0 R >> /XObject << /Fa 4 0 R /Fs 5 0 R >> >> >>");
  for (const std::string& stream : streams) pdf.add_stream("", stream);
  return test::load(pdf.build("/Root 1 0 R"));
}

struct Walked {
  std::string text;
  std::size_t source;
  double start_x;
};

// The lines of the page's streams as the export walks them, white-space lines kept.
std::vector<Walked> walk(const std::vector<std::string>& streams) {
  const cos::CosDocument document = page_with_forms(streams);
  const cos::ObjectRef page = document.get_object(6);
  const cos::ObjectRef resources = document.resolve(*page->as_dictionary()->get("Resources"));
  ExportTextContext context(document, streams.size());
  TextStateStack state;
  for (std::size_t k = 0; k < streams.size(); ++k) {
    const auto operations =
        content::parse_content(std::span(reinterpret_cast<const std::uint8_t*>(streams[k].data()), streams[k].size()));
    collect_export_text_lines(context, operations, *resources->as_dictionary(), state, k);
  }
  EXPECT_TRUE(context.form_path.empty());
  std::vector<Walked> out;
  for (const TextLine& line : context.lines) out.push_back({line.text, line.stream_index, line.start_x});
  return out;
}

TEST(ExportLinesTest, FormsSplitLinesAndTakeTheNextSourceNumber) {
  // A and B would make one line; the form drawn between them ends it, its line comes between
  // the halves under the first number after the page's two streams, at the form's matrix.
  const auto lines = walk({"BT /F1 12 Tf 72 700 Td (Top) Tj ET",
                           "BT /F1 12 Tf 72 600 Td (A) Tj q 1 0 0 1 200 300 cm /Fa Do Q (B) Tj ET /Fa Do"});
  ASSERT_EQ(lines.size(), 5U);
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"Top", 0}, {"A", 1}, {"F", 2}, {"B", 1}, {"F", 3}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, expected[i].first) << i;
    EXPECT_EQ(lines[i].source, expected[i].second) << i;
  }
  EXPECT_DOUBLE_EQ(lines[2].start_x, 210);
  EXPECT_DOUBLE_EQ(lines[4].start_x, 10);
}

TEST(ExportLinesTest, AFormThatDrawsItselfIsWalkedOnce) {
  const auto lines = walk({"/Fs Do"});
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].text, "S");
  EXPECT_EQ(lines[0].source, 1U);
}

// A gap of more than two font sizes parts a line, whether a TJ's numbers or a move on the
// baseline leave it; word spaces, however a TJ or a move makes them, keep the line whole.
TEST(ExportLinesTest, WideGapsOnALinePartIt) {
  struct Case {
    std::string shows;  // at 12 points from 72 700, where Helvetica's digits are 6.672 wide
    std::vector<std::pair<std::string, double>> lines;  // text, start x
  };
  const std::vector<Case> cases = {
      {"[(4) -4000 (5) -4000 (6)] TJ", {{"4", 72}, {"5", 126.672}, {"6", 181.344}}},
      {"[(4) -1000 -1100 (5)] TJ", {{"4", 72}, {"5", 103.872}}},
      {"[(4) -1900 (5)] TJ", {{"4 5", 72}}},
      {"[(12) -250 (34) -4000 () (56)] TJ", {{"12 34", 72}, {"56", 149.688}}},
      {"[-4000 (4)] TJ", {{"4", 120}}},
      {"(4) Tj 36 0 Td (5) Tj", {{"4", 72}, {"5", 108}}},
      {"(4) Tj 16 0 Td (5) Tj", {{"4 5", 72}}},
  };
  for (const Case& c : cases) {
    const auto lines = walk({"BT /F1 12 Tf 72 700 Td " + c.shows + " ET"});
    ASSERT_EQ(lines.size(), c.lines.size()) << c.shows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i].first) << c.shows;
      EXPECT_NEAR(lines[i].start_x, c.lines[i].second, 1e-9) << c.shows;
    }
  }
}

TEST(ExportLinesTest, TheTextStateCarriesFromOneStreamIntoTheNext) {
  const cos::CosDocument document =
      page_with_forms({"0.5 0 0 0.5 0 0 cm", "BT /F1 12 Tf 100 100 Td (A) Tj ET", "BT ( ) Tj ET"});
  const auto paragraphs = list_paragraphs_for_export(document, 0);
  ASSERT_TRUE(paragraphs.has_value());
  ASSERT_EQ(paragraphs->size(), 1U);
  EXPECT_EQ(paragraphs->front().text, "A");
  EXPECT_DOUBLE_EQ(paragraphs->front().bbox[0], 50);
  EXPECT_DOUBLE_EQ(paragraphs->front().size, 6);
  EXPECT_TRUE(list_paragraphs_for_export(page_with_forms({}), 0).value().empty());
  const auto missing = list_paragraphs_for_export(document, 1);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().describe(), "page 1 does not exist");
}

TEST(ExportLinesTest, TextMovedWhollyOffThePageIsNotExported) {
  // An overlay step parked off the page by the matrix, the shown one in place, a line crossing
  // the page's left edge, and a form drawn off the page.
  const cos::CosDocument document =
      page_with_forms({"q 1 0 0 1 2000 2000 cm BT /F1 12 Tf 72 700 Td (A) Tj ET Q", "BT /F1 12 Tf 72 600 Td (B) Tj ET",
                       "BT /F1 12 Tf -5 400 Td (C) Tj ET", "q 1 0 0 1 0 -900 cm /Fa Do Q"});
  const auto paragraphs = list_paragraphs_for_export(document, 0);
  ASSERT_TRUE(paragraphs.has_value());
  std::vector<std::string> texts;
  for (const TextParagraph& paragraph : *paragraphs) texts.push_back(paragraph.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"B", "C"}));
}

}  // namespace
}  // namespace quirelet::edit
