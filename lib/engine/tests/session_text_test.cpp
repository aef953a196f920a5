// Replacing a line's text and editing a paragraph on an open document: one undo step labelled
// "Edit text" each, and refusals that leave the document as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "quirelet/cos/writer.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

// One US Letter page drawing `content`, with Helvetica as /F1.
std::string one_page(const std::string& content) {
  // Objects are numbered in the order they are added, from 1, and the references in the strings
  // are written by hand to match: page 3 names content stream 4 and font 5. Adding an object
  // anywhere but at the end means renumbering them.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", content);
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

std::string two_lines() {
  return one_page("BT /F1 12 Tf 72 700 Td (First line) Tj ET\nBT /F1 12 Tf 72 680 Td (Second line) Tj ET\n");
}

// Justified Helvetica 12 on 14-point baselines in the box x 72-540: the first line starts at
// x 206 (a paragraph that begins part-way along its first line), the other lines at 72.
constexpr double kLeft = 72, kRight = 540, kIndented = 206;

// Draws one line stretched to exactly `width`. `words` needs at least one space, since the stretch
// is divided by their number.
std::string justified_line(const std::string& words, double x, double y, double width) {
  const auto spaces = static_cast<double>(std::ranges::count(words, ' '));
  // Tw is added to every space shown, so the missing width is shared out among them: words 320
  // points wide with 7 spaces, set to a width of 334, get 2 points extra per space.
  const double tw = (width - fonts::standard_font_text_width(words, 12)) / spaces;
  std::ostringstream out;
  out << "BT /F1 12 Tf " << tw << " Tw " << x << " " << y << " Td (" << words << ") Tj ET\n";
  return out.str();
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Fills lines greedily to the widths given, the first `kRight - kIndented`, the rest the box's.
std::string indented_paragraph(const std::string& text) {
  std::string content;
  std::string line;
  double y = 700;
  for (const std::string& word : words_of(text)) {
    // `y` still at 700 marks the first line, here and where the line is written. The first line
    // has 540 - 206 = 334 points, the later ones 468.
    const double width = y == 700 ? kRight - kIndented : kRight - kLeft;
    const std::string candidate = line.empty() ? word : line + " " + word;
    // Stopping 12 points short of the edge leaves every justified line something to stretch, so
    // its word spacing comes out positive.
    if (fonts::standard_font_text_width(candidate, 12) <= width - 12) {
      line = candidate;
      continue;
    }
    // `word` did not fit, so the line collected so far is written and `word` opens the next. `y`
    // moves down only afterwards, because it also selects the start and width of the line being
    // written.
    content += justified_line(line, y == 700 ? kIndented : kLeft, y, width);
    line = word;
    y -= 14;
  }
  // A line is written in the loop only when a following word overflows it, so the last one is
  // still waiting here. It gets no stretch to the right edge.
  return content + "BT /F1 12 Tf " + std::to_string(kLeft) + " " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
}

// The layout test swaps the first 10 characters, the word "Paragraphs", for other words, and needs
// the text to fill at least three lines.
constexpr std::string_view kParagraph =
    "Paragraphs that begin part way along their first line are common in reports and letters where a "
    "heading or a run-in title stands at the left of the first line and the text continues after it on "
    "the following lines";

// Left edge, top and right edge in points. A larger `y0` is further down the page, the reverse of
// the coordinates in the content streams.
struct Word {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0;
};

// The words of page 1 with their boxes as pdftotext -bbox reads them (y from the top).
std::vector<Word> words_with_boxes(const std::vector<std::uint8_t>& pdf) {
  // The process id keeps test processes that run at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("paragraph-box-" + std::to_string(::getpid()) + ".pdf");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before pdftotext reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  const auto run = testing::run_program({"/usr/bin/pdftotext", "-bbox", path.string(), "-"});
  std::filesystem::remove(path);
  // yMax is matched but not captured, so group 4 is the word itself. It is taken as it stands in
  // the markup, with no entities decoded.
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[4].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
  return words;
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  explicit Fixture(const std::string& file = two_lines()) {
    // A fixed clock gives every run the same time.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(testing::byte_vector(file)), std::nullopt);
    // A constructor cannot use the ASSERT macros, so a failed open is recorded here and leaves
    // `id` at 0.
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  std::vector<std::string> lines() {
    std::vector<std::string> texts;
    // The session is looked up on each call, so the lines are those of the document after the
    // latest edit, undo or redo.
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
  // The old text must be gone from the page, not merely joined by the new.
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
  // All the refusals ran on the same document, so a trace left by any one of them would show here.
  EXPECT_TRUE(f.engine.find(f.id)->undo.empty());
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"First line", "Second line"}));
}

TEST(SessionText, AParagraphIsLaidOutAgainInItsOwnBox) {
  Fixture f(one_page(indented_paragraph(std::string(kParagraph))));
  const auto paragraphs = edit::list_page_paragraphs(*f.engine.find(f.id)->document, 0);
  ASSERT_TRUE(paragraphs.has_value());
  ASSERT_EQ(paragraphs->size(), 1u) << "the fixture is one paragraph";
  const std::size_t own_lines = paragraphs->front().line_indices.size();
  ASSERT_GE(own_lines, 3u);

  // A few words more still fit the box's lines; every word stays between its edges.
  const std::string edited = std::string(kParagraph).replace(0, 10, "Long paragraphs");
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::EditParagraph{{}, edited, 0, 0}));
  // The result is saved and read back by pdftotext, so the positions checked do not rest on the
  // engine's own text analysis.
  const auto saved = cos::save(*f.engine.find(f.id)->document, cos::SaveOptions{});
  ASSERT_TRUE(saved.has_value());
  const std::vector<Word> words = words_with_boxes(*saved);
  // The loop below indexes the expected words by position, so the counts have to agree first.
  ASSERT_EQ(words.size(), words_of(edited).size()) << "no word is lost";
  // Tops read from the page are never negative, so the first word always counts as the start of a
  // line.
  double line_top = -1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i].text);
    EXPECT_EQ(words[i].text, words_of(edited)[i]);
    EXPECT_GE(words[i].x0, kLeft - 0.5);
    EXPECT_LE(words[i].x1, kRight + 0.5);
    // Words of one line share a top, and the point of tolerance absorbs rounding. A greater step
    // down is a new line.
    if (words[i].y0 > line_top + 1) {
      // The first word of each line: the first line keeps its start, the others start at the
      // box's left edge.
      EXPECT_NEAR(words[i].x0, i == 0 ? kIndented : kLeft, 0.5);
      line_top = words[i].y0;
    }
  }

  // Text that needs more lines than the box has runs on below it, still between its edges.
  Fixture g(one_page(indented_paragraph(std::string(kParagraph))));
  const std::string longer = edited + " " + edited;
  ASSERT_TRUE(apply_session_edit(g.engine, g.id, Op::EditParagraph{{}, longer, 0, 0}));
  const auto grown = cos::save(*g.engine.find(g.id)->document, cos::SaveOptions{});
  ASSERT_TRUE(grown.has_value());
  const std::vector<Word> more = words_with_boxes(*grown);
  EXPECT_EQ(more.size(), words_of(longer).size()) << "no word is lost";
  for (const Word& word : more) {
    EXPECT_GE(word.x0, kLeft - 0.5) << word.text;
    EXPECT_LE(word.x1, kRight + 0.5) << word.text;
  }
}

}  // namespace
}  // namespace quirelet::engine
