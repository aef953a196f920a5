// The page text tools on the real program: lines and paragraphs as the editor numbers them, a
// line's text replaced and a paragraph rewritten as one undo step each, checked with qpdf,
// pdftotext and mutool, and the refusals with their messages.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using TextCommands = ProgramFolder;

// One page with a two-line paragraph and a heading above it, in Helvetica 12.
std::string letter() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>");
  pdf.add_stream("",
                 "BT /F1 20 Tf 72 720 Td (Dear reader) Tj ET\n"
                 "BT /F1 12 Tf 72 680 Td (The meeting moves to) Tj 0 -14 Td (the blue room on Friday.) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

TEST_F(TextCommands, LinesAndParagraphsAreListedAndALineIsReplaced) {
  write("in.pdf", letter());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}},
    {"tool": "text_paragraphs", "args": {"doc": 1, "page": 1}},
    {"tool": "text_edit", "args": {"doc": 1, "page": 1, "line": 3, "text": "the green room on Monday."}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}}])");
  // Inside its own initializer the new variable already hides the fixture's method run, so the
  // call goes through this->.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // Fatal on purpose: the checks below index up to steps[6], which is only valid when each of the
  // seven steps printed its result.
  ASSERT_EQ(steps.size(), 7u) << run.out;
  EXPECT_EQ(steps[1].at("count"), 3);
  EXPECT_EQ(steps[1].at("page"), 1);
  const Json& heading = steps[1].at("lines").at(0);
  EXPECT_EQ(heading.at("text"), "Dear reader");
  EXPECT_EQ(heading.at("font"), "Helvetica");
  EXPECT_EQ(heading.at("size"), 20);
  EXPECT_EQ(heading.at("line"), 1);
  EXPECT_EQ(heading.at("rect").at(0), 72);
  EXPECT_EQ(heading.at("rect").at(3), 77) << "the baseline at 720 is 72 points below the top, plus the descent";
  EXPECT_EQ(steps[2].at("count"), 2);
  // The two lines are joined with a single space, and "lines" names them by the same numbers that
  // text_lines gives and text_edit takes.
  EXPECT_EQ(steps[2].at("paragraphs").at(1).at("text"), "The meeting moves to the blue room on Friday.");
  EXPECT_EQ(steps[2].at("paragraphs").at(1).at("lines"), Json::array({2, 3}));
  EXPECT_EQ(steps[3].at("line").at("text"), "the green room on Monday.");
  EXPECT_EQ(steps[3].at("undo"), "Edit text");
  // A single undo brings back the whole line, as the edit was one step.
  EXPECT_EQ(steps[6].at("lines").at(2).at("text"), "the blue room on Friday.");

  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  const auto pages = pdftotext_pages(path("out.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("the green room on Monday."), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("The meeting moves to"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Dear reader"), std::string::npos) << pages[0];
  // The old word must be gone from the file, not just covered: a page that drew the new text over
  // the old would still give "Friday" here.
  EXPECT_EQ(pages[0].find("Friday"), std::string::npos) << pages[0];
  // This shows that mutool can render the edited page; the picture itself is not compared.
  const auto drawn =
      quirelet::testing::run_program({"/usr/bin/mutool", "draw", "-q", "-o", path("out.png"), path("out.pdf")});
  EXPECT_EQ(drawn.exit_code, 0);
}

TEST_F(TextCommands, AParagraphIsRewrittenAndReflowedAtItsWidth) {
  write("in.pdf", letter());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "text_paragraphs", "args": {"doc": 1, "page": 1}},
    {"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 2,
      "text": "The whole team now gathers in the large green hall downstairs every Monday at nine."}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "text_paragraphs", "args": {"doc": 1, "page": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;
  // The right edge is taken from the listing before the edit, because that is the width the new
  // text has to be wrapped to.
  const double right_edge = steps[1].at("paragraphs").at(1).at("rect").at(2).get<double>();
  EXPECT_EQ(steps[2].at("undo"), "Edit text");
  const Json& edited = steps[2].at("paragraph");
  EXPECT_EQ(edited.at("text"), "The whole team now gathers in the large green hall downstairs every Monday at nine.");
  EXPECT_EQ(edited.at("font"), "Helvetica");
  // In the result of text_edit "lines" is a count, whereas text_paragraphs gives a list of line
  // numbers under the same key.
  EXPECT_GT(edited.at("lines").get<int>(), 2) << "the longer text takes more lines at the same width";
  const Json& lines = steps[4].at("lines");
  EXPECT_EQ(lines.at(0).at("text"), "Dear reader");
  EXPECT_EQ(lines.at(0).at("size"), 20);
  // Starts at 1 to pass over the heading, which must keep its size of 20. The other lines all
  // belong to the rewritten paragraph: they start at 72 like the old ones and may pass the old
  // right edge by no more than half a point.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines.at(i).at("size"), 12);
    EXPECT_EQ(lines.at(i).at("rect").at(0), 72);
    EXPECT_LE(lines.at(i).at("rect").at(2).get<double>(), right_edge + 0.5) << lines.at(i).at("text");
  }
  EXPECT_EQ(steps[6].at("paragraphs").at(1).at("text"), "The meeting moves to the blue room on Friday.");

  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  const auto pages = pdftotext_pages(path("out.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Dear reader"), std::string::npos) << pages[0];
  // Single words are looked for, not the sentence, since the wrapping puts line breaks inside it.
  for (const char* word : {"whole", "gathers", "downstairs", "Monday", "nine."})
    EXPECT_NE(pages[0].find(word), std::string::npos) << pages[0];
  // These words occur in the old paragraph but not in the new one, so finding any of them means
  // old text was left behind.
  for (const char* word : {"meeting", "moves", "blue", "Friday"})
    EXPECT_EQ(pages[0].find(word), std::string::npos) << pages[0];
}

// The edit gives formatting but no text, so the paragraph must keep its words. The font family
// "times" together with bold selects the face Times-Bold.
TEST_F(TextCommands, ParagraphFormattingArgumentsReachTheEdit) {
  write("in.pdf", letter());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 1, "font": "times", "bold": true,
      "size": 10, "align": "right", "width": 300, "color": "red"}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u) << run.out;
  EXPECT_EQ(steps[1].at("paragraph").at("text"), "Dear reader");
  EXPECT_EQ(steps[1].at("paragraph").at("font"), "Times-Bold");
  // With its left side at 72 and a width of 300, the right edge belongs at 372. At size 10 the
  // heading is only some 52 points wide, so a right-aligned one starts near 320, and the check for
  // more than 250 tells it from one still placed at 72.
  const Json& heading = steps[2].at("lines").at(0);
  EXPECT_EQ(heading.at("text"), "Dear reader");
  EXPECT_EQ(heading.at("size"), 10);
  // Placed by the standard-width estimate, measured back with the real Times-Bold widths.
  EXPECT_NEAR(heading.at("rect").at(2).get<double>(), 372, 6) << "right-aligned in 300 points from 72";
  EXPECT_GT(heading.at("rect").at(0).get<double>(), 250);
  EXPECT_EQ(steps[2].at("lines").at(1).at("text"), "The meeting moves to");
}

TEST_F(TextCommands, RefusalsNameTheNumbersAndTheEnginesReason) {
  write("in.pdf", letter());
  // The page's only string is empty, so the file is valid but has no line to list.
  write("blank.pdf", text_document({""}));
  // One step comes before the failing one, which is why the messages say step 2. The array stays
  // open here and is closed by each failing step.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "line": 4, "text": "x"}}])",
       "step 2 (text_edit): line 4 is out of range: page 1 has 3 lines"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": null, "line": 0, "text": "x"}}])",
       "step 2 (text_edit): line 0 is out of range: page 1 has 3 lines"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 0}}])",
       "step 2 (text_edit): paragraph 0 is out of range: page 1 has 2 paragraphs"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 2, "font": "arial"}}])",
       "step 2 (text_edit): unknown font arial (helvetica, times, courier)"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 2, "align": "middle"}}])",
       "step 2 (text_edit): unknown align middle"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": 2, "text": "\u0915"}}])",
       "step 2 (text_edit): no fallback font has a glyph for U+0915"},
      {R"({"tool": "text_edit", "args": {"doc": 1, "page": 1, "line": 1, "text": "\u0915"}}])",
       "step 2 (text_edit): no fallback font has a glyph for U+0915"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
  // A page without text is not an error: listing it succeeds with a count of 0, unlike the cases
  // above, which end with status 1.
  const auto empty =
      run({"run", "--script", write("empty.json", R"([{"tool": "doc_open", "args": {"path": "blank.pdf"}},
                            {"tool": "text_lines", "args": {"doc": 1, "page": 1}}])"),
           "--root", folder_.string()});
  ASSERT_EQ(empty.exit_code, 0) << empty.err;
  const std::vector<Json> steps = printed_steps(empty.out);
  ASSERT_EQ(steps.size(), 2u);
  // Comparing the whole object also catches unexpected keys. The outer parentheses are needed
  // because the commas inside the braces would otherwise split the macro's arguments.
  EXPECT_EQ(steps[1], (Json{{"count", 0}, {"lines", Json::array()}, {"page", 1}}));
}

// Every glyph of the ZapfDingbats font reads as its character, as pdftotext reads it: the check
// marks of form fields among them.
TEST_F(TextCommands, DingbatsReadAsTheirCharacters) {
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  // The leading of 12 set by TL is what T* moves down at the end of each row, so the six rows run
  // from 760 to 700.
  std::string content = "BT /Z 10 Tf 12 TL 20 760 Td ";
  // Writes one row as a hexadecimal string of the codes first to last, both included, each
  // followed by the code of a space. The row from 0x21 starts <21202220 and so on.
  const auto line = [&](int first, int last) {
    content += "<";
    for (int code = first; code <= last; ++code) {
      const char hex[] = "0123456789ABCDEF";
      // The high four bits give the first digit and the low four the second: 0x4F becomes 4 and F.
      content += hex[code >> 4];
      content += hex[code & 15];
      content += "20";  // a space between glyphs keeps each its own word
    }
    content += "> Tj T* ";
  };
  // The rows hold 47, 47, 14, 47, 32 and 14 glyphs, 201 in all. The row from 0x80 therefore fills
  // positions 94 to 107 of the words read, which the checks below rely on. The codes left out
  // between the rows are not tested.
  line(0x21, 0x4F);
  line(0x50, 0x7E);
  line(0x80, 0x8D);
  line(0xA1, 0xCF);
  line(0xD0, 0xEF);
  line(0xF1, 0xFE);
  content += "ET";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /Z << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> >> >>");
  pdf.add_stream("", content);
  const std::string input = write("dingbats.pdf", pdf.build("/Root 1 0 R"));
  const auto ours = run({"text", input});
  ASSERT_EQ(ours.exit_code, 0) << ours.err;
  const auto theirs = quirelet::testing::run_program({"/usr/bin/pdftotext", input, "-"});
  ASSERT_EQ(theirs.exit_code, 0);
  // Splitting at white space drops the line and page breaks of both programs, so only the
  // characters and their order are compared.
  const auto words = [](const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;) found.push_back(word);
    return found;
  };
  const std::vector<std::string> read = words(ours.out);
  // Must stop the test on a mismatch, since the loop over 94 to 107 indexes the list directly.
  ASSERT_EQ(read.size(), 201U) << ours.out;
  // pdftotext runs each line's glyphs together and reads nothing for the fourteen ornaments of
  // 0x80 to 0x8D (mutool reads Latin letters there); those are Unicode's U+2768 to U+2775.
  std::string joined;
  // Leaves out positions 94 to 107, the row for which pdftotext gives nothing, and glues the other
  // glyphs together as pdftotext does.
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (i < 94 || i >= 108) joined += read[i];
  }
  std::string peer;
  for (const std::string& word : words(theirs.output)) peer += word;
  EXPECT_EQ(joined, peer);
  for (std::size_t i = 94; i < 108; ++i) {
    // Position 94 stands for U+2768 and position 107 for U+2775, one character per code in the
    // same order.
    const char32_t expected = U'\u2768' + static_cast<char32_t>(i - 94);
    // Encodes the character as three UTF-8 bytes, the form for U+0800 to U+FFFF. U+2768 splits
    // into 2, 0x1D and 0x28, giving E2 9D A8.
    const std::string utf8{static_cast<char>(0xE0 | (expected >> 12)),
                           static_cast<char>(0x80 | ((expected >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (expected & 0x3F))};
    EXPECT_EQ(read[i], utf8) << i;
  }
}

// A box edge is rounded to hundredths once, from its 32-bit value: 1.005 is stored as
// 1.00499999523, so it shows as 1 where rounding its 32-bit hundredths again would give 1.01.
TEST_F(TextCommands, BoxEdgesAreRoundedOnce) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>");
  // The x position of 1.005 is the left edge under test. Times 100, its stored value is
  // 100.499999523, and the nearest 32-bit number to that is 100.5, so a second rounding would go
  // up to 101.
  pdf.add_stream("", "BT /F1 10 Tf 1.005 100 Td (Hi) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  write("in.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}},
    {"tool": "text_paragraphs", "args": {"doc": 1, "page": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u) << run.out;
  // Both listings are checked, as lines and paragraphs each report a box. A JSON integer 1 would
  // also compare equal to 1.0; the value matters, not how it is printed.
  EXPECT_EQ(steps[1].at("lines").at(0).at("rect").at(0), 1.0) << steps[1].dump();
  EXPECT_EQ(steps[2].at("paragraphs").at(0).at("rect").at(0), 1.0) << steps[2].dump();
}

// A paragraph restyled to another face of its family is boxed by that face's widths: the box must
// end where pdftotext sees the drawn text end, or the editor's frame leaves letters outside it.
TEST_F(TextCommands, ARestyledParagraphIsBoxedByTheWidthsOfItsNewFace) {
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << "
      "/H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
      "/T << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> "
      "/C << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >> >>");
  // The same sentence is set in three families, 100 points apart, so the rows are three separate
  // paragraphs numbered 1 to 3 from the top. That order is the order of the family and face lists
  // below.
  pdf.add_stream("",
                 "BT /H 12 Tf 72 700 Td (Second paragraph text here.) Tj ET\n"
                 "BT /T 12 Tf 72 600 Td (Second paragraph text here.) Tj ET\n"
                 "BT /C 12 Tf 72 500 Td (Second paragraph text here.) Tj ET\n");
  write("in.pdf", pdf.build("/Root 1 0 R"));
  // args is a piece of JSON pasted into the arguments of text_edit; faces are the expected font
  // names for Helvetica, Times and Courier, in that order.
  struct Style {
    const char* args;
    const char* faces[3];
  };
  for (const Style& style : {Style{R"("bold": true)", {"Helvetica-Bold", "Times-Bold", "Courier-Bold"}},
                             Style{R"("italic": true)", {"Helvetica-Oblique", "Times-Italic", "Courier-Oblique"}},
                             Style{R"("bold": true, "italic": true)",
                                   {"Helvetica-BoldOblique", "Times-BoldItalic", "Courier-BoldOblique"}}}) {
    // Each style runs the program anew on the untouched in.pdf, so no style builds on the one
    // before. The array opened here is closed after the save step.
    std::string steps_text = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}})";
    const char* families[] = {"helvetica", "times", "courier"};
    for (int paragraph = 1; paragraph <= 3; ++paragraph) {
      // For paragraph 1 and bold, the arguments end with "paragraph": 1, "font": "helvetica",
      // "bold": true. The number counts from one and the array from zero, hence the minus one.
      steps_text += R"(, {"tool": "text_edit", "args": {"doc": 1, "page": 1, "paragraph": )" +
                    std::to_string(paragraph) + R"(, "font": ")" + families[paragraph - 1] + R"(", )" + style.args +
                    "}}";
    }
    steps_text += R"(, {"tool": "text_paragraphs", "args": {"doc": 1, "page": 1}},
      {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])";
    const auto run = this->run({"run", "--script", write("steps.json", steps_text), "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Json> steps = printed_steps(run.out);
    // One open, three edits, one listing and one save make six steps: the edits are 1 to 3 and the
    // listing is 4.
    ASSERT_EQ(steps.size(), 6u) << run.out;
    const auto bbox = quirelet::testing::run_program({"/usr/bin/pdftotext", "-bbox", path("out.pdf"), "-"});
    ASSERT_EQ(bbox.exit_code, 0);
    // The right edge of each "here." as pdftotext places it, top to bottom.
    std::vector<double> drawn_ends;
    // With -bbox pdftotext prints one element per word with its box as attributes. "here." ends
    // each paragraph, so its xMax is where that paragraph's drawn text ends.
    std::istringstream words(bbox.output);
    for (std::string line; std::getline(words, line);) {
      // The searched text is six characters long, so the number starts at at + 6; stod stops at
      // the closing quote.
      const auto at = line.find("xMax=\"");
      if (at != std::string::npos && line.find(">here.<") != std::string::npos)
        drawn_ends.push_back(std::stod(line.substr(at + 6)));
    }
    // Fatal, because the loop below reads three entries; a word that was lost or split would leave
    // fewer.
    ASSERT_EQ(drawn_ends.size(), 3u) << bbox.output;
    const Json& paragraphs = steps[4].at("paragraphs");
    ASSERT_EQ(paragraphs.size(), 3u) << steps[4].dump();
    // Step i + 1 is the edit of paragraph i + 1, since step 0 opens the file. The face is checked
    // both in the edit's own result and in the later listing.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(steps[i + 1].at("paragraph").at("font").get<std::string>(), style.faces[i]) << style.args;
      EXPECT_EQ(paragraphs.at(i).at("font").get<std::string>(), style.faces[i]);
      // Index 2 is the right edge, in points from the left for both programs, so no conversion is
      // needed. A box measured with the widths of the old face would miss the drawn end by more
      // than the tenth of a point allowed wherever the two faces differ in width.
      EXPECT_NEAR(paragraphs.at(i).at("rect").at(2).get<double>(), drawn_ends[i], 0.1) << style.faces[i];
    }
  }
}

}  // namespace
}  // namespace quirelet::cli
