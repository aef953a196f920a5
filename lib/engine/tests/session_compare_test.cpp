// Comparing two open documents: the word changes, the report file, the marks on the new document
// as one undo step, and the visual comparison of their drawn pages.
#include <gtest/gtest.h>

#include "quirelet/engine/document_compare.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using quirelet::testing::PdfBuilder;

// One page per entry of `pages`, each showing its lines in Helvetica 12 from (72, 700) down, 14
// points apart; `rotate` applies to the first page.
std::string text_document(const std::vector<std::vector<std::string>>& pages, int rotate = 0) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Objects 1 to 3 are the catalog, the page tree and the font. After them each page takes two
  // numbers, the page at 4 + 2i and its content at 5 + 2i, so two pages are 4 and 6 with contents
  // 5 and 7. The add calls below must keep that order.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >>" +
            (i == 0 && rotate != 0 ? " /Rotate " + std::to_string(rotate) : std::string()) + " >>");
    std::string content = "BT /F1 12 Tf 14 TL 72 700 Td\n";
    // Lines go into the PDF string without escaping, so test text should hold no backslash or
    // unpaired parenthesis. T* then moves down by the 14 set with TL: the second line sits at 686.
    for (const std::string& line : pages[i]) content += "(" + line + ") Tj T*\n";
    pdf.add_stream("", content + "ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

// Both documents live in one engine, since the comparison takes two ids of the same engine. open()
// can be called again for a third document, as the rotated-page test does.
struct Pair {
  Engine engine;
  std::uint64_t old_id = 0;
  std::uint64_t new_id = 0;

  Pair(const std::string& old_pdf, const std::string& new_pdf, std::string old_name = "old.pdf",
       std::string new_name = "new.pdf") {
    // Set before the first open, so that both documents are opened under the same fixed time.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    old_id = open(old_pdf, std::move(old_name));
    new_id = open(new_pdf, std::move(new_name));
  }
  std::uint64_t open(const std::string& pdf, std::string name) {
    auto opened =
        engine.open_bytes(std::move(name), base::SharedBytes(quirelet::testing::byte_vector(pdf)), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    return opened.value_or(0);
  }
};

TEST(SessionCompare, FindsEachChangeWithItsKindAndPlace) {
  Pair p(text_document({{"The quick brown fox", "jumps over the dog"}, {"second page stays"}}),
         text_document({{"The quick red fox", "jumps over the lazy dog"}, {"second stays"}}));
  const auto words = document_words(*p.engine.find(p.old_id));
  // Four words on each of the two lines of page one and three on page two make 11. Index 8 is
  // therefore the first word of the second page, whose page number is 1 because pages count from
  // zero.
  ASSERT_EQ(words.size(), 11u);
  EXPECT_EQ(words[8].text, "second");
  EXPECT_EQ(words[8].page, 1u);
  EXPECT_NEAR(words[0].box.x0, 72, 1);
  EXPECT_NEAR(words[0].box.y0, 700, 4);

  const auto comparison = compare_session_texts(p.engine, p.old_id, p.new_id);
  ASSERT_TRUE(comparison);
  ASSERT_EQ(comparison->changes.size(), 3u);
  const auto& changes = comparison->changes;
  EXPECT_EQ(changes[0].kind, compare::ChangeKind::Replaced);
  EXPECT_EQ(changes[0].old_side.text, "brown");
  EXPECT_EQ(changes[0].new_side.text, "red");
  EXPECT_EQ(changes[1].kind, compare::ChangeKind::Inserted);
  EXPECT_EQ(changes[1].new_side.text, "lazy");
  // An insertion has no words on the old side, but that side still has to say where the new word
  // would have stood.
  EXPECT_TRUE(changes[1].old_side.anchored);
  EXPECT_EQ(changes[2].kind, compare::ChangeKind::Deleted);
  EXPECT_EQ(changes[2].old_side.text, "page");
  EXPECT_EQ(changes[2].old_side.page, 1u);
  // The same holds the other way round: the deleted word is gone from the new document, yet its
  // place there is known to be on the second page.
  EXPECT_EQ(changes[2].new_side.page, 1u);

  const auto marks = mark_differences(p.engine, p.old_id, p.new_id);
  ASSERT_TRUE(marks) << marks.error().describe();
  EXPECT_EQ(*marks, 3u);
  const DocumentSession& marked = *p.engine.find(p.new_id);
  // Three marks make a single step, so the one undo at the end must remove them all.
  ASSERT_EQ(marked.undo.size(), 1u);
  EXPECT_EQ(marked.undo.back().label, "Mark differences");
  ASSERT_EQ(marked.inspection.annotations.size(), 3u);
  EXPECT_EQ(marked.inspection.annotations[0].subtype, "Highlight");
  // A deletion leaves nothing in the new document to highlight. It gets a note at the place
  // instead, and the note's contents carry the lost word.
  EXPECT_EQ(marked.inspection.annotations[2].subtype, "Text");
  EXPECT_EQ(marked.inspection.annotations[2].page_index, 1u);
  EXPECT_EQ(marked.inspection.annotations[2].contents, "Deleted: \"page\"");
  // Marks go only onto the new document; the old one must not gain a step.
  EXPECT_TRUE(p.engine.find(p.old_id)->undo.empty());
  ASSERT_TRUE(p.engine.undo(p.new_id));
  EXPECT_TRUE(p.engine.find(p.new_id)->inspection.annotations.empty());
}

TEST(SessionCompare, IdenticalAndMissingDocuments) {
  const std::string same = text_document({{"alpha beta"}});
  // The empty names are deliberate: they show what the report prints when a document has none.
  Pair p(same, same, "", "");
  const auto marks = mark_differences(p.engine, p.old_id, p.new_id);
  ASSERT_TRUE(marks);
  EXPECT_EQ(*marks, 0u);
  // With nothing to mark, no empty step may be left in the history.
  EXPECT_TRUE(p.engine.find(p.new_id)->undo.empty());
  const auto report = create_compare_report(p.engine, p.old_id, p.new_id);
  ASSERT_TRUE(report);
  Engine reader;
  auto opened = reader.open_bytes("report.pdf", *report, std::nullopt);
  ASSERT_TRUE(opened);
  std::string text;
  // Joining the words with single spaces makes the searches below independent of how the report
  // breaks its lines.
  for (const auto& word : document_words(*reader.find(*opened))) text += word.text + " ";
  EXPECT_NE(text.find("Compare Report"), std::string::npos);
  // With both names empty, the second label follows directly after the first.
  EXPECT_NE(text.find("Old file: New file:"), std::string::npos);
  EXPECT_NE(text.find("identical."), std::string::npos);

  // Only two documents are open, so 99 names none. The three calls try the missing id on the old
  // side and on the new side.
  EXPECT_TRUE(std::holds_alternative<EngineError::NoSuchDocument>(
      compare_session_texts(p.engine, 99, p.new_id).error().kind()));
  EXPECT_FALSE(create_compare_report(p.engine, p.old_id, 99));
  EXPECT_FALSE(compare_page_images(p.engine, 99, p.new_id, 72));
}

TEST(SessionCompare, NewDocumentWithoutWordsGetsNoMark) {
  Pair p(text_document({{"gone"}}), text_document({{}}));
  const auto comparison = compare_session_texts(p.engine, p.old_id, p.new_id);
  ASSERT_TRUE(comparison);
  ASSERT_EQ(comparison->changes.size(), 1u);
  // The new document has no words to tie the deletion to, so the change is found but can't be
  // placed, and no mark is made.
  EXPECT_FALSE(comparison->changes[0].new_side.anchored);
  // The fallback 9 differs from the expected 0, so a call that fails can't pass as "no marks".
  EXPECT_EQ(mark_differences(p.engine, p.old_id, p.new_id).value_or(9), 0u);
}

TEST(SessionCompare, ReplacementOverALineBreakIsOneHighlightWithTwoQuads) {
  // Words differing only in case count as changed. The two changed words are neighbours across the
  // line break, so they form one replacement, with one quad for each line.
  Pair p(text_document({{"one two", "three four"}}), text_document({{"one TWO", "THREE four"}}));
  ASSERT_EQ(mark_differences(p.engine, p.old_id, p.new_id).value_or(0), 1u);
  const auto& comments = p.engine.find(p.new_id)->inspection.annotations;
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0].quad_points.size(), 2u);
  EXPECT_EQ(comments[0].contents, "Replaced: \"two three\" with \"TWO THREE\"");
  EXPECT_EQ(comments[0].author, "Compare");
}

TEST(SessionCompare, VisualDifferencesOnThePagesBothHave) {
  // Page index 1 is the only one that differs in both documents. The fourth page exists only in
  // the new one and must not be reported.
  Pair p(text_document({{"same"}, {"old words"}, {"x"}}), text_document({{"same"}, {"new words"}, {"x"}, {"more"}}));
  const auto found = compare_page_images(p.engine, p.old_id, p.new_id, 10);
  ASSERT_TRUE(found);
  ASSERT_FALSE(found->empty());
  for (const VisualDifference& d : *found) {
    EXPECT_EQ(d.page, 1u);
    // The changed word sits at (72, 700) and is about 20 points wide; 18 dpi cells are coarse.
    EXPECT_LE(d.x0, 75);
    // Together these four limits make each reported box cover x 75 to 85 and y 702 to 705, a patch
    // at the start of the changed word, however far the coarse cells reach beyond it.
    EXPECT_GE(d.x1, 85);
    EXPECT_LE(d.y0, 702);
    EXPECT_GE(d.y1, 705);
    EXPECT_LE(d.x0, d.x1);
    EXPECT_LE(d.y0, d.y1);
  }
  // A document compared with itself must give an empty list and not an error.
  const auto none = compare_page_images(p.engine, p.old_id, p.old_id, 72);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(SessionCompare, VisualDifferenceOnARotatedPage) {
  // Rotated by 90 degrees, the displayed top-left corner is the page box's lower-left corner.
  Pair p(text_document({{""}}, 90), text_document({{""}}, 90));
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 0 0 20 20 re f\n");
  // The pair's old document, with no visible text, is the base; this third one has the same size
  // and rotation, so the square is the only difference.
  const std::uint64_t marked = p.open(pdf.build("/Root 1 0 R"), "marked.pdf");
  const auto found = compare_page_images(p.engine, p.old_id, marked, 72);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_NEAR((*found)[0].x0, 0, 0.01);
  EXPECT_NEAR((*found)[0].y0, 0, 0.01);
  // The box is in unrotated page coordinates, hence the corner at (0, 0). The square is 20 points
  // wide, but differences are measured in whole cells, which brings the far edges to 24.
  EXPECT_NEAR((*found)[0].x1, 24, 0.01);
  EXPECT_NEAR((*found)[0].y1, 24, 0.01);
}

}  // namespace
}  // namespace quirelet::engine
