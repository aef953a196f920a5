// Replacing a line's text and editing a paragraph on an open document: one undo step labelled
// "Edit text" each, and refusals that leave the document as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

std::string two_lines() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (First line) Tj ET\nBT /F1 12 Tf 72 680 Td (Second line) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  Fixture() {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(testing::byte_vector(two_lines())), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  std::vector<std::string> lines() {
    std::vector<std::string> texts;
    const auto lines = edit::analyze_page_lines(*engine.find(id)->document, 0);
    EXPECT_TRUE(lines.has_value());
    if (lines) {
      for (const auto& line : *lines) texts.push_back(line.text);
    }
    return texts;
  }
};

TEST(SessionText, ReplacingALineIsOneUndoStep) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::ReplaceText{"Changed words", 0, 1}));
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Changed words"}));
  ASSERT_EQ(f.engine.find(f.id)->undo.size(), 1u);
  EXPECT_EQ(f.engine.find(f.id)->undo.back().label, "Edit text");
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Second line"}));
  ASSERT_TRUE(f.engine.redo(f.id));
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Changed words"}));
}

TEST(SessionText, EditingAParagraphIsOneUndoStep) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::EditParagraph{{}, "Rewritten words", 0, 0}));
  const auto paragraphs = edit::list_page_paragraphs(*f.engine.find(f.id)->document, 0);
  ASSERT_TRUE(paragraphs.has_value());
  ASSERT_FALSE(paragraphs->empty());
  EXPECT_EQ(paragraphs->front().text, "Rewritten words");
  const auto lines = f.lines();
  EXPECT_EQ(std::ranges::find(lines, "First line"), lines.end());
  ASSERT_EQ(f.engine.find(f.id)->undo.size(), 1u);
  EXPECT_EQ(f.engine.find(f.id)->undo.back().label, "Edit text");
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Second line"}));
}

TEST(SessionText, RefusalsChangeNothing) {
  Fixture f;
  struct Case {
    Op op;
    std::string message;
  };
  for (const Case& c : {Case{Op::ReplaceText{"x", 0, 2}, "page 1 has no line 3"},
                        Case{Op::ReplaceText{"x", 1, 0}, "page 1 does not exist"},
                        Case{Op::EditParagraph{{}, "x", 0, 5}, "page 1 has no paragraph 6"},
                        Case{Op::ImageOperation{}, "page 1 has no image 1"}}) {
    const auto result = apply_session_edit(f.engine, f.id, c.op);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().describe(), c.message);
  }
  EXPECT_TRUE(f.engine.find(f.id)->undo.empty());
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Second line"}));
}

}  // namespace
}  // namespace quirelet::engine
