// The redaction tools on the real program: marking by text, pattern, rectangle and whole pages,
// applying and saving, then asking pdftotext and qpdf what the file still holds.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Two pages of Helvetica text without a width table, as many generated files have.
std::string letter() {
  // Pages are objects 4 and 6 with contents 5 and 7, in the order of the add calls. On each page
  // the text to be removed has other words on the same line, so a test can see whether a redaction
  // takes its neighbours with it.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("",
                 "BT /F1 12 Tf 72 700 Td (Agent codename Nightjar meets at noon) Tj ET\n"
                 "BT /F1 12 Tf 72 680 Td (Write to jane.roe@example.org or call 030 12345) Tj ET\n");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Second page mentions Nightjar too) Tj ET\n");
  return pdf.build("/Root 1 0 R");
}

// Returns the raw bytes, with compressed streams still compressed. A file that can't be opened
// gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using RedactCommands = ProgramFolder;

TEST_F(RedactCommands, MarkedTextIsGoneFromTheSavedFileAndTheRestStays) {
  write("letter.pdf", letter());
  // The email search is limited to page 1, where the only address stands. doc_save has no path, so
  // it writes over letter.pdf, and that is the file examined below.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "letter.pdf"}},
    {"tool": "redact_mark", "args": {"doc": 1, "find": "Nightjar", "overlay": "X"}},
    {"tool": "redact_mark", "args": {"doc": 1, "pattern": "email", "pages": [1]}},
    {"tool": "redact_apply", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  // One hit on each page. With the address from the next step 2 + 1 = 3 marks are pending, and
  // applying them must bring the count to 0.
  EXPECT_EQ(steps[1].at("marked"), 2);
  EXPECT_EQ(steps[1].at("pages_marked"), Json::array({1, 2}));
  EXPECT_EQ(steps[1].at("undo"), "Mark for redaction");
  EXPECT_EQ(steps[2].at("marked"), 1);
  EXPECT_EQ(steps[2].at("marks_pending"), 3);
  EXPECT_EQ(steps[3].at("applied"), 3);
  EXPECT_EQ(steps[3].at("undo"), "Apply redactions");
  EXPECT_EQ(steps[3].at("marks_pending"), 0);

  const std::string saved = path("letter.pdf");
  const std::vector<std::string> pages = pdftotext_pages(saved);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].find("Nightjar"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("jane.roe"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[1].find("Nightjar"), std::string::npos) << pages[1];
  // The words before and after each removed part must survive. "call 030 12345" stands on the same
  // line as the address, so dropping a whole line or text string would fail here.
  EXPECT_NE(pages[0].find("Agent codename"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("meets at noon"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("call 030 12345"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Second page mentions"), std::string::npos) << pages[1];
  EXPECT_TRUE(qpdf_checks(saved));
  // Saved in place, yet a full rewrite: the old content is not kept as an earlier revision.
  const std::string bytes = read_file(saved);
  // Finds the name only where it stands uncompressed, which is how the input file held it.
  EXPECT_EQ(bytes.find("Nightjar"), std::string::npos);
  // QDF form unpacks the compressed streams, and with object streams disabled each object is
  // written out plainly, so a plain search reaches text that the raw bytes would hide.
  const auto qdf = quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", saved, "-"});
  EXPECT_EQ(qdf.output.find("Nightjar"), std::string::npos);
  EXPECT_EQ(qdf.output.find("jane.roe"), std::string::npos);
  // The counterpart to the two searches above: the remaining page text is found in this output, so
  // their empty results mean something.
  EXPECT_NE(qdf.output.find("codename"), std::string::npos);
}

TEST_F(RedactCommands, TextAlsoStandingOutsideThePagesIsPointedOut) {
  // "modern" is on the page, in the title, in a bookmark and in an attachment's name.
  quirelet::testing::PdfBuilder pdf;
  // Refers ahead to objects 6 to 9 of this file: outlines, bookmark, file specification and
  // document information. The add calls below must keep that order for the references to hold.
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /Names << /EmbeddedFiles << /Names [(modern.txt) 8 0 R] >> "
      ">> >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (A modern beamer theme) Tj ET\n");
  pdf.add("<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>");
  pdf.add("<< /Title (Why modern) /Parent 6 0 R /Dest [4 0 R /Fit] >>");
  // Has a name but no embedded data; only the name matters for this search.
  pdf.add("<< /Type /Filespec /F (modern.txt) >>");
  pdf.add("<< /Title (Metropolis: A modern beamer theme) >>");
  write("talk.pdf", pdf.build("/Root 1 0 R /Info 9 0 R"));
  // "Modern" is written with a capital although the file has it in lower case, so the test also
  // needs the search to ignore case.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "talk.pdf"}},
    {"tool": "redact_mark", "args": {"doc": 1, "find": "Modern"}},
    {"tool": "redact_mark", "args": {"doc": 1, "find": "beamer theme"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u) << run.out;
  // Only the occurrence on the page is marked. The three others are reported, not counted as
  // marks.
  EXPECT_EQ(steps[1].at("marked"), 1);
  // Compared as a whole, so the order of the places and the absence of any further one are checked
  // too. The warning below must name the places in the same order.
  EXPECT_EQ(steps[1].at("also_outside_pages"),
            Json::parse(R"([{"category": "metadata", "place": "document information"},
                            {"category": "bookmarks", "place": "bookmarks"},
                            {"category": "attachments", "place": "attachment names"}])"));
  const std::string warning = steps[1].at("warnings").at(0).get<std::string>();
  EXPECT_NE(warning.find("document information, bookmarks and attachment names"), std::string::npos) << warning;
  EXPECT_NE(warning.find("doc_remove_hidden (categories metadata, bookmarks, attachments)"), std::string::npos)
      << warning;
  // Each search reports its own places. "beamer theme" is in the document title, but neither in
  // the bookmark "Why modern" nor in the name modern.txt.
  EXPECT_EQ(steps[2].at("also_outside_pages"),
            Json::parse(R"([{"category": "metadata", "place": "document information"}])"));
}

// One page whose body sets "deﬁned" with the fi ligature glyph of a font without ToUnicode, and
// two free-text annotations naming Nightjar over the page, outside its content: one with an
// appearance, whose text the page text holds, and one with only its contents.
std::string ligature_and_notes() {
  // The page is object 4 and its contents 5. Object 6 is the first annotation, with its appearance
  // 7, and 8 is the second one.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  // No encoding: the font's own, StandardEncoding, gives code 0256 the glyph name fi.
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> "
      ">> /Annots [6 0 R 8 0 R] >>");
  // The doubled backslash puts the octal escape \256 into the PDF string. That is the single code
  // 174, so the seven letters of the word are drawn with six glyphs.
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (The term de\\256ned here) Tj ET\n");
  pdf.add(
      "<< /Type /Annot /Subtype /FreeText /Rect [72 600 300 630] /Contents (Call Nightjar) /DA (/Helv 12 Tf 0 g) "
      "/AP << /N 7 0 R >> >>");
  // The box of 228 by 30 equals the annotation's rectangle, 300 - 72 by 630 - 600, so the
  // appearance is shown at its own size. /Helv is mapped to object 3 here, as the page's resources
  // only know /F1.
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 228 30] /Resources << /Font << /Helv 3 0 R >> >>",
                 "BT /Helv 12 Tf 2 10 Td (Call Nightjar) Tj ET");
  // Without an appearance, and cloudy, so that none is made for it either: its text is on no page
  // and only the annotation's own text finds it.
  pdf.add(
      "<< /Type /Annot /Subtype /FreeText /Rect [72 500 300 530] /Contents (Nightjar again) /DA (/Helv 12 Tf 0 g) "
      "/BE << /S /C /I 1 >> >>");
  return pdf.build("/Root 1 0 R");
}

// A ligature on the page and the text of free-text annotations are found and marked like any
// other text, each annotation once, and applying the marks takes all of them away.
TEST_F(RedactCommands, FindMatchesLigaturesAndFreeTextAnnotations) {
  write("note.pdf", ligature_and_notes());
  // The search words use plain letters and lower case, while the page has a ligature and the notes
  // have a capital N.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "note.pdf"}},
    {"tool": "redact_mark", "args": {"doc": 1, "find": "defined"}},
    {"tool": "redact_mark", "args": {"doc": 1, "find": "nightjar"}},
    {"tool": "redact_apply", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[1].at("marked"), 1);
  EXPECT_EQ(steps[1].at("annotations_marked"), 0);
  // Two marks for two annotations. The first is found through the text of its appearance and must
  // not be found again through its /Contents, so only the second one counts under
  // annotations_marked.
  EXPECT_EQ(steps[2].at("marked"), 2);
  EXPECT_EQ(steps[2].at("annotations_marked"), 1);
  const std::vector<std::string> pages = pdftotext_pages(path("note.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  // The tail after the ligature is searched for because a mark covering just part of the word
  // would leave it behind. None of the words that stay contains these letters.
  EXPECT_EQ(pages[0].find("ned"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("Nightjar"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("The term"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("here"), std::string::npos) << pages[0];
  // The second annotation's text was never part of the page text, so pdftotext can't tell whether
  // it is gone. The raw bytes can, because /Contents held it as a plain string.
  EXPECT_EQ(read_file(path("note.pdf")).find("Nightjar"), std::string::npos);
}

TEST_F(RedactCommands, RectanglesWholePagesAndClearing) {
  write("letter.pdf", letter());
  // The fifth step has a malformed rect, so the script stops there and nothing is saved. The
  // second mark step is there to show that "whole_pages": false next to a rect doesn't count as a
  // second way of choosing.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "letter.pdf"}},
    {"tool": "redact_mark", "args": {"doc": 1, "rect": [60, 80, 300, 100], "page": 1, "whole_pages": false}},
    {"tool": "redact_mark", "args": {"doc": 1, "whole_pages": true, "pages": [2]}},
    {"tool": "redact_clear", "args": {"doc": 1}},
    {"tool": "redact_mark", "args": {"doc": 1, "rect": [1, "a", 60, 80, 300, 100], "page": 1}},
    {"tool": "redact_mark", "args": {"doc": 1, "whole_pages": true, "pages": [2]}},
    {"tool": "redact_apply", "args": {"doc": 1, "pages": [2]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 1) << run.out;
  // Messages count steps from 1, while the vector starts at 0: step 5 would have been steps[4], so
  // exactly four answers are printed before the failure.
  EXPECT_EQ(run.err, "Vellumor-cli: step 5 (redact_mark): rect must be 4 numbers\n");
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  // A single rectangle has its own undo label, different from the "Mark for redaction" of a text
  // search.
  EXPECT_EQ(steps[1].at("undo"), "Add redaction mark");
  EXPECT_EQ(steps[2].at("marks_pending"), 2);

  // A new process opens the unchanged letter.pdf, so the marks of the first run are gone and
  // counting starts from zero.
  const std::string fixed = write("steps2.json", R"([{"tool": "doc_open", "args": {"path": "letter.pdf"}},
    {"tool": "redact_mark", "args": {"doc": 1, "rect": [60, 80, 300, 100], "page": 1}},
    {"tool": "redact_mark", "args": {"doc": 1, "whole_pages": true, "pages": [2]}},
    {"tool": "redact_apply", "args": {"doc": 1, "pages": [2]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto second = this->run({"run", "--script", fixed, "--root", folder_.string()});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const std::vector<Json> done = printed_steps(second.out);
  ASSERT_EQ(done.size(), 5u);
  // Two marks are made, but the apply step is limited to page 2: one is applied, and 2 - 1 = 1
  // stays pending.
  EXPECT_EQ(done[3].at("applied"), 1);
  EXPECT_EQ(done[3].at("marks_pending"), 1);
  const std::vector<std::string> pages = pdftotext_pages(path("out.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  // The page itself remains and only its text is gone, which is why the count above is still 2.
  EXPECT_EQ(pages[1], "");
  // A pending mark removes nothing, even in a saved file; the text goes only when the mark is
  // applied.
  EXPECT_NE(pages[0].find("Nightjar"), std::string::npos) << "page 1's mark is still pending";
  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
}

TEST_F(RedactCommands, RefusalsEndWithStatusOne) {
  write("letter.pdf", letter());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "letter.pdf"}}, )";
  // Asking for two things at once and asking for nothing get the same message, and "whole_pages":
  // false on its own counts as nothing. A search without a hit is an error too, so a script can't
  // go on as if something had been marked.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "redact_mark", "args": {"doc": 1, "pattern": "Phone"}}])",
       R"(step 2 (redact_mark): unknown pattern "Phone")"},
      {R"({"tool": "redact_mark", "args": {"doc": 1, "find": "a", "pattern": "ssn"}}])",
       "step 2 (redact_mark): pass exactly one of rect (with page), find, pattern or whole_pages: true"},
      {R"({"tool": "redact_mark", "args": {"doc": 1, "whole_pages": false}}])",
       "step 2 (redact_mark): pass exactly one of rect (with page), find, pattern or whole_pages: true"},
      {R"({"tool": "redact_mark", "args": {"doc": 1, "find": "Zebra"}}])",
       "step 2 (redact_mark): nothing matched, so nothing was marked"},
      {R"({"tool": "redact_mark", "args": {"doc": 1, "find": "Agent", "overlay": 3}}])",
       "step 2 (redact_mark): overlay must be a string"},
      {R"({"tool": "redact_apply", "args": {"doc": 1}}])",
       "step 2 (redact_apply): there are no redaction marks to apply (see redact_mark)"},
      {R"({"tool": "redact_clear", "args": {"doc": 1}}])", "step 2 (redact_clear): there are no redaction marks"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // Compares the whole error output, so a further line or a changed prefix fails as well. Each
    // entry names step 2, since opening the document is step 1.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

TEST_F(RedactCommands, ContentThatCannotBeReadIsNotRedactedAndTheMarkStays) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [5 0 R] /Annots [4 0 R] >>");
  // The mark is already in the file and covers the whole page, so redact_apply has work to do
  // without a redact_mark step.
  pdf.add("<< /Type /Annot /Subtype /Redact /Rect [0 0 612 792] /IC [0 0 0] >>");
  // Object 5 is a plain number where the page's /Contents expects a stream.
  pdf.add("42");
  write("broken.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "broken.pdf"}},
    {"tool": "redact_apply", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(run.exit_code, 1);
  // The apply step has to refuse instead of dropping the mark or reporting success, and it names
  // the page, counted from 1.
  EXPECT_EQ(run.err,
            "Vellumor-cli: step 2 (redact_apply): page 1 has content that can't be read, so it can't be redacted "
            "safely\n");
  // redact_clear fails when there are no marks, as RefusalsEndWithStatusOne checks, so its success
  // on a fresh opening of the file shows that the mark is still there.
  const std::string again = write("again.json", R"([{"tool": "doc_open", "args": {"path": "broken.pdf"}},
    {"tool": "redact_clear", "args": {"doc": 1}}])");
  const auto cleared = this->run({"run", "--script", again, "--root", folder_.string()});
  EXPECT_EQ(cleared.exit_code, 0) << cleared.err;
}

}  // namespace
}  // namespace quirelet::cli
