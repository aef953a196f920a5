// `Vellumor-cli edit`, `combine`, `extract` and `split`, run as the real program on documents
// the tests make; what they write is read back with qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using quirelet::testing::ProgramStreams;

// Runs the command-line program on small PDFs built in memory and judges each run by its exit
// status, its two output streams and the files it leaves. Every test works in the fixture's
// folder: it writes its inputs there, runs the program with a list of words, then reads the
// results back through outside PDF tools or compares bytes. Refusals are kept as tables of words
// and expected message, which one shared helper runs in turn. The document builders number their
// objects in the order they are added, so references inside them hold only while that order stays.
struct Refusal {
  // The arguments after the program's name, beginning with the command, such as "edit".
  std::vector<std::string> words;
  // The message without the leading "Vellumor-cli: " and the closing newline, both of which
  // expect_refusals adds before comparing.
  std::string err;
};

// The helper is static and calls run without an object, so a table needs nothing from the fixture
// but the paths built into its words.
class OrganizeCommands : public ProgramFolder {
 protected:
  // Each run fails with exactly this message and status 1, and leaves `never_written` alone.
  static void expect_refusals(const std::vector<Refusal>& cases, const std::string& never_written) {
    for (const Refusal& c : cases) {
      // All cases share the same expectation lines, so the message is what tells which case
      // failed.
      SCOPED_TRACE(c.err);
      const ProgramStreams got = run(c.words);
      // These are EXPECT checks, so one wrong case does not hide the results of those after it.
      EXPECT_EQ(got.exit_code, 1);
      EXPECT_EQ(got.out, "");
      EXPECT_EQ(got.err, "Vellumor-cli: " + c.err + "\n");
    }
    // Looked at once, after the whole table: the path must not exist before the call, and a
    // failure here does not say which case wrote it.
    EXPECT_FALSE(fs::exists(never_written));
  }
};

// One line per page, told apart by its last letter: letters(3) gives PageA, PageB and PageC. The
// letter is 'A' plus the index, so a count above 26 would run past Z.
std::vector<std::string> letters(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::string("Page") + static_cast<char>('A' + i));
  return lines;
}

// The whole file as a string, so that its bytes can be compared with what a document builder
// returned.
std::string file_text(const std::string& path) {
  return quirelet::testing::text_of(quirelet::testing::read_file(path));
}

TEST_F(OrganizeCommands, EditRefusesBadWordsBeforeReadingTheFile) {
  // The input does not exist: every message but the last proves the words were judged first.
  const std::string in = path("missing.pdf");
  // Given in every row made by the helper below, and also the file that must not appear after any
  // of them.
  const std::string out = path("out.pdf");
  // Messages are compared whole, so this list has to match the program's options in wording and
  // order.
  const std::string unknown =
      " (expected one of: --out, --password, --full, --rotate, --delete, --move, --insert-blank, --title, --author)";
  // Puts the command, the input and a valid --out before the options under test: edit({"--title"})
  // runs as edit IN --out OUT --title. Since the last --out counts, a row can still override it,
  // as the one with "-" does.
  const auto edit = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {"edit", in, "--out", out});
    return options;
  };
  // A row's message may end in a space: in "1,,2:90" the page between the commas is empty, so
  // nothing follows "bad page number ". In "--full --password" the first option takes no value,
  // which leaves --password last and without one. The closing row has sound words, a negative turn
  // included, and so is the one that gets as far as opening the missing file.
  expect_refusals(
      {
          {edit({"--title"}), "edit: --title needs a value"},
          // In last place any option lacks its value, known or not.
          {edit({"--whatever"}), "edit: --whatever needs a value"},
          {edit({"--whatever", "1"}), "edit: unknown option --whatever" + unknown},
          {edit({"--", "--title"}), "edit: unknown option --" + unknown},
          {edit({"--full", "--password"}), "edit: --password needs a value"},
          {edit({"--pages", "1"}), "edit: unknown option --pages" + unknown},
          {edit({"--full=yes"}), "edit: --full=yes needs a value"},
          {edit({"--out", "-", "--title", "T"}),
           "edit: --out -: standard output is not written; give the name of a file to write"},
          {edit({"--rotate", "1:45"}), "--rotate 1:45: degrees must be a multiple of 90"},
          {edit({"other.pdf"}), "edit: unexpected argument other.pdf (one input file, then options)"},
          // A single dash makes no option: "-x" is a second file.
          {edit({"-x"}), "edit: unexpected argument -x (one input file, then options)"},
          {edit({"--rotate", "1"}), "--rotate PAGES:DEGREES"},
          {edit({"--rotate", "1,,2:90"}), "bad page number "},
          {edit({"--rotate", "0:90"}), "bad page number 0"},
          {edit({"--rotate", "1:"}), "bad degrees"},
          {edit({"--rotate", "1:+"}), "bad degrees"},
          {edit({"--rotate", "1:-"}), "bad degrees"},
          {edit({"--rotate", "1:ninety"}), "bad degrees"},
          {edit({"--rotate", "1:+-90"}), "bad degrees"},
          {edit({"--rotate", "1:99999999999999999999"}), "bad degrees"},
          {edit({"--delete", "x"}), "bad page number x"},
          {edit({"--delete", "2,"}), "bad page number "},
          {edit({"--move", "5"}), "--move PAGES:TO"},
          {edit({"--move", "5:x"}), "bad target"},
          {edit({"--move", "5:"}), "bad target"},
          {edit({"--move", "5:-1"}), "bad target"},
          {edit({"--move", "x:1"}), "bad page number x"},
          {edit({"--move", "5:0"}), "--move target must be at least 1"},
          {edit({"--move", "0:1"}), "bad page number 0"},
          {edit({"--insert-blank", ""}), "bad position"},
          {edit({"--insert-blank", "+"}), "bad position"},
          {edit({"--insert-blank", "-1"}), "bad position"},
          {edit({"--insert-blank", "0"}), "--insert-blank must be at least 1"},
          // The first bad value stops the walk, whatever follows it.
          {edit({"--delete", "0", "--move", "5"}), "bad page number 0"},
          {{"edit", "--out", out}, "edit: missing file"},
          {{"edit", in, "--rotate", "1:90"}, "edit: missing --out"},
          {edit({"--rotate", "2:-90"}), in + ": No such file or directory"},
      },
      out);
}

TEST_F(OrganizeCommands, EditAppliesOperationsInCommandLineOrder) {
  const std::string in = write("in.pdf", text_document(letters(3)));
  // Rotating first turns pages 1 and 3; deleting page 2 then leaves both turned pages.
  const std::string rotated = path("rotated.pdf");
  ProgramStreams got = run({"edit", in, "--out", rotated, "--rotate", "1,3:90", "--delete", "2"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  // A successful edit is silent; joining the two streams checks both at once.
  EXPECT_EQ(got.out + got.err, "");
  EXPECT_TRUE(qpdf_checks(rotated));
  PdfFacts facts = pdfinfo_facts(rotated);
  // There is one entry per page, so this also shows that two pages are left.
  EXPECT_EQ(facts.rotations, (std::vector<int>{90, 90}));
  EXPECT_EQ(pdftotext_pages(rotated), (std::vector<std::string>{"PageA", "PageC"}));

  // Swapped, the deletion leaves two pages and there is no third page left to turn; the page is
  // named as the user wrote it.
  got = run({"edit", in, "--out", path("swapped.pdf"), "--delete", "2", "--rotate", "1,3:90"});
  EXPECT_EQ(got.exit_code, 1);
  // Had the page been counted after the deletion or renumbered, the message would name another
  // page than the 3 in "1,3:90".
  EXPECT_EQ(got.err, "Vellumor-cli: page 3 does not exist\n");
  // The deletion had already been applied when the rotation failed, yet no file with half of the
  // operations is written.
  EXPECT_FALSE(fs::exists(path("swapped.pdf")));

  // Moves, blank pages and the information entries, each as the engine makes them.
  const std::string arranged = path("arranged.pdf");
  // Traced on A, B, C: moving page 3 to place 1 gives C, A, B, and a blank page at position 2 then
  // gives C, blank, A, B. The other order would put the blank page elsewhere.
  got = run({"edit", in, "--out", arranged, "--move", "3:1", "--insert-blank", "2", "--title", "Quarterly report",
             "--author", "Ada"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(qpdf_checks(arranged));
  facts = pdfinfo_facts(arranged);
  // Four equal sizes: the three pages of the input and the blank one, which has the same size as
  // they do.
  EXPECT_EQ(facts.sizes, (std::vector<std::string>(4, "612 x 792")));
  EXPECT_EQ(facts.title, "Quarterly report");
  EXPECT_EQ(facts.author, "Ada");
  // The blank page has no text and shows up as an empty string, which fixes its place among the
  // others.
  EXPECT_EQ(pdftotext_pages(arranged), (std::vector<std::string>{"PageC", "", "PageA", "PageB"}));
}

// Three runs on the same source: no change at all, a change saved by default, and the same change
// with --full. Comparing the start of each result with the source bytes tells the two ways of
// saving apart.
TEST_F(OrganizeCommands, EditSavesIncrementallyUnlessAskedForAFullRewrite) {
  const std::string source = text_document(letters(2));
  const std::string in = write("in.pdf", source);
  // Of two --out the last counts: only that file is written.
  ProgramStreams got = run({"edit", in, "--out", path("a.pdf"), "--out", path("same.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out + got.err, "");
  EXPECT_FALSE(fs::exists(path("a.pdf")));
  // With no operation to apply, the copy is the input byte for byte, with no empty update added at
  // its end.
  EXPECT_EQ(file_text(path("same.pdf")), source);

  got = run({"edit", in, "--out", path("update.pdf"), "--title", "T"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::string update = file_text(path("update.pdf"));
  // An incremental save appends to the file, so the source must survive unchanged as its
  // beginning.
  EXPECT_TRUE(update.starts_with(source));
  // The prefix alone would also hold for a plain copy; the growth shows that the title was really
  // added.
  EXPECT_GT(update.size(), source.size());
  EXPECT_TRUE(qpdf_checks(path("update.pdf")));

  got = run({"edit", in, "--full", "--out", path("full.pdf"), "--title", "T"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::string full = file_text(path("full.pdf"));
  // A full rewrite lays the file out anew, so the source is no longer its beginning.
  EXPECT_FALSE(full.starts_with(source));
  EXPECT_TRUE(qpdf_checks(path("full.pdf")));
  EXPECT_EQ(pdfinfo_facts(path("full.pdf")).title, "T");
  EXPECT_EQ(pdftotext_pages(path("full.pdf")), (std::vector<std::string>{"PageA", "PageB"}));
}

// One page and a signature field whose value is a signature dictionary.
std::string signed_document() {
  // The first object added is 1 0 R, the next 2 0 R and so on; the field is object 4 and its
  // signature object 5. Inserting an object in between means renumbering the references.
  quirelet::testing::PdfBuilder pdf;
  // In /SigFlags, bit 1 says that signatures exist and bit 2 that the file should only be appended
  // to; 3 sets both.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /FT /Sig /T (Signature1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /V 5 0 R >>");
  // The byte range covers nothing, so this signature cannot verify. The tests rest on a signature
  // field having a value, not on a valid signature.
  pdf.add(
      "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 0 0 0] /Contents <00> >>");
  return pdf.build("/Root 1 0 R");
}

TEST_F(OrganizeCommands, EditOfASignedDocumentKeepsItsSignaturesOrRefuses) {
  const std::string source = signed_document();
  const std::string in = write("signed.pdf", source);
  const std::string full = path("full.pdf");
  // The change itself is harmless to a signature when appended; it is --full that makes the
  // program refuse, as the second run shows with the same option.
  ProgramStreams got = run({"edit", in, "--full", "--out", full, "--author", "B"});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(got.err,
            "Vellumor-cli: this document is signed: rewriting it would invalidate its signatures (save it "
            "incrementally instead)\n");
  EXPECT_FALSE(fs::exists(full));

  got = run({"edit", in, "--out", path("update.pdf"), "--author", "B"});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  // A signature covers byte ranges of the file, so keeping the source as an unchanged beginning is
  // what keeps it intact.
  EXPECT_TRUE(file_text(path("update.pdf")).starts_with(source));
  EXPECT_EQ(pdfinfo_facts(path("update.pdf")).author, "B");
}

TEST_F(OrganizeCommands, CombineJoinsEveryPageOfEveryInput) {
  const std::string a = write("a.pdf", text_document({"Alpha", "Beta"}));
  const std::string b = write("b.pdf", text_document({"Gamma"}));
  const std::string out = path("combined.pdf");
  // The first input is named twice on purpose: its pages must come twice, 2 + 1 + 2 = 5, and not
  // be merged as duplicates.
  const ProgramStreams got = run({"combine", a, b, a, "--out", out});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out + got.err, "");
  EXPECT_TRUE(qpdf_checks(out));
  EXPECT_EQ(pdftotext_pages(out), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Alpha", "Beta"}));
  // One bookmark per input, titled with the file's name without its extension.
  const auto outline = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=outlines", out});
  // The output is limited to the outlines, so the title can only come from a bookmark and not from
  // other parts of the file.
  EXPECT_NE(outline.output.find("\"title\": \"b\""), std::string::npos) << outline.output;
}

TEST_F(OrganizeCommands, CombineRefusals) {
  const std::string a = write("a.pdf", text_document({"Alpha"}));
  const std::string out = path("combined.pdf");
  // With no words at all the missing --out is reported before the missing inputs, and one input is
  // too few even with a valid --out. The last row passes those checks and fails on opening the
  // second file.
  expect_refusals(
      {
          {{"combine"}, "combine: missing --out"},
          {{"combine", a, a, "--out"}, "combine: --out needs a value"},
          {{"combine", a, "--out", out}, "combine: give at least two input files"},
          {{"combine", a, path("gone.pdf"), "--out", out}, path("gone.pdf") + ": No such file or directory"},
      },
      out);
}

TEST_F(OrganizeCommands, CombineNamesTheInputThatIsNoPdf) {
  const std::string a = write("a.pdf", text_document({"Alpha"}));
  const std::string note = write("notes.txt", "this is no PDF");
  const ProgramStreams got = run({"combine", a, note, "--out", path("combined.pdf")});
  EXPECT_EQ(got.exit_code, 1);
  // The input is named as its bookmark would be, without folder or extension. Only the start is
  // compared, which leaves the reader's own reason free to change.
  EXPECT_TRUE(got.err.starts_with("Vellumor-cli: notes: the file is not a readable PDF: ")) << got.err;
  EXPECT_FALSE(fs::exists(path("combined.pdf")));
}

TEST_F(OrganizeCommands, ExtractCopiesPagesInTheWrittenOrder) {
  const std::string in = write("in.pdf", text_document(letters(3)));
  const std::string out = path("out.pdf");
  // The page list is one argument with a space after its comma, which must be accepted, and page 3
  // comes before page 1 in the copy.
  const ProgramStreams got = run({"extract", in, "--pages", "3, 1", "--out", out});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.out + got.err, "");
  EXPECT_TRUE(qpdf_checks(out));
  EXPECT_EQ(pdftotext_pages(out), (std::vector<std::string>{"PageC", "PageA"}));

  const std::string missing = path("missing.pdf");
  // The rows use another output name because out.pdf already exists from the run above. Those with
  // the missing input show which words are judged before the file is opened; the row asking for
  // page 4 needs the real three-page file.
  expect_refusals(
      {
          {{"extract", "--pages", "1", "--out", out}, "extract: missing file"},
          {{"extract", missing, "--pages", "1"}, "extract: missing --out"},
          {{"extract", missing, "--out", path("never.pdf")}, "extract: missing --pages"},
          {{"extract", missing, "--pages", "1,x", "--out", path("never.pdf")}, "bad page number x"},
          {{"extract", missing, "--pages", "1", "--out", path("never.pdf")}, missing + ": No such file or directory"},
          {{"extract", in, "--pages", "4", "--out", path("never.pdf")}, "page 4 does not exist"},
      },
      path("never.pdf"));
  // The file starts with a PDF header but holds no objects, so it fails while being read as a PDF
  // and not on its name.
  const ProgramStreams bad =
      run({"extract", write("bad.pdf", "%PDF-1.7\nnothing"), "--pages", "1", "--out", path("never.pdf")});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_FALSE(fs::exists(path("never.pdf")));
  // Unlike combine, which has several inputs to tell apart, extract does not name the file here.
  EXPECT_TRUE(bad.err.starts_with("Vellumor-cli: the file is not a readable PDF: ")) << bad.err;
}

// Two pages of filled text fields without appearances of their own: readers draw the values
// because the form asks them to, from its default font and look.
std::string form_waiting_for_appearances() {
  // The numbers follow from the order of adding: 3 is the form, 4 and 6 the pages, 5 and 7 their
  // contents, 8 to 10 the fields and 11 the font.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add(
      "<< /Fields [8 0 R 9 0 R 10 0 R] /NeedAppearances true /DR << /Font << /Helv 11 0 R >> >> "
      "/DA (/Helv 11 Tf 0 g) >>");
  // Left open on purpose: each page adds its own contents and fields and then closes the
  // dictionary.
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 11 0 R >> >> ";
  pdf.add(page + "/Contents 5 0 R /Annots [8 0 R 9 0 R] >>");
  // The labels stand at heights 700 and 700 - 40 = 660, inside the fields' ranges of 690 to 715
  // and 650 to 675, so each value is on the line of its label.
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Name:) Tj 0 -40 Td (Rank:) Tj ET");
  pdf.add(page + "/Contents 7 0 R /Annots [10 0 R] >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (City:) Tj ET");
  // Field and widget share one dictionary. The last argument is the page's object number, 4 or 6,
  // not its place in the document. Name and value go into PDF strings unescaped, so they must not
  // hold a backslash or an unpaired parenthesis.
  const auto field = [](std::string_view name, std::string_view value, std::string_view rect, int page) {
    return "<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T (" + std::string(name) + ") /V (" + std::string(value) +
           ") /Rect [" + std::string(rect) + "] /P " + std::to_string(page) + " 0 R >>";
  };
  pdf.add(field("name", "Grace Hopper", "150 690 400 715", 4));
  pdf.add(field("rank", "Rear Admiral", "150 650 400 675", 4));
  pdf.add(field("city", "Arlington", "150 690 400 715", 6));
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  return pdf.build("/Root 1 0 R");
}

TEST_F(OrganizeCommands, ExtractedAndSplitFormsShowTheirValuesToOtherReaders) {
  const std::string in = write("form.pdf", form_waiting_for_appearances());
  // The source's own text, as the same tool reads it, is the measure for the copies, so its
  // spacing and line breaks need not be written out here.
  const std::vector<std::string> pages = pdftotext_pages(in);
  ASSERT_EQ(pages.size(), 2U);
  // Without this, a reader that drew no values would give the same bare labels before and after,
  // and the comparisons below would pass for nothing.
  ASSERT_NE(pages[0].find("Grace Hopper"), std::string::npos) << pages[0];
  ASSERT_NE(pages[1].find("Arlington"), std::string::npos) << pages[1];

  ProgramStreams got = run({"extract", in, "--pages", "2", "--out", path("second.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(qpdf_checks(path("second.pdf")));
  EXPECT_EQ(pdftotext_pages(path("second.pdf")), std::vector<std::string>{pages[1]});

  // The parts go into the input's own folder, named after form.pdf: form-p1.pdf and form-p2.pdf.
  got = run({"split", in, "--every", "1", "--out-dir", folder_.string()});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(pdftotext_pages(path("form-p1.pdf")), std::vector<std::string>{pages[0]});
  EXPECT_EQ(pdftotext_pages(path("form-p2.pdf")), std::vector<std::string>{pages[1]});
}

// A one-page form whose one text field waits for its value to be drawn, in the font the form's
// /DR names /Helv: `base_font`.
std::string form_with_helv(std::string_view base_font, std::string_view field, std::string_view value) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Fields [5 0 R] /NeedAppearances true /DR << /Font << /Helv 6 0 R >> >> /DA (/Helv 12 Tf 0 g) >>");
  // The page has no contents of its own, so the field's value is the only text on it and a
  // one-word value yields exactly one width.
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T (" + std::string(field) + ") /V (" + std::string(value) +
          ") /Rect [100 690 500 715] /P 4 0 R >>");
  // This is object 6, which /Helv points to: two forms can use the same font name and still mean
  // different fonts.
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(base_font) + " /Encoding /WinAnsiEncoding >>");
  return pdf.build("/Root 1 0 R");
}

// The widths pdftotext gives the words of each page (xMax - xMin of -bbox), in reading order.
std::vector<std::vector<double>> pdftotext_word_widths(const std::string& path) {
  const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", "-bbox", path, "-"});
  std::vector<std::vector<double>> pages;
  std::size_t at = 0;
  // Walks the output from one "<" to the next; a tag without its ">" makes the position npos,
  // which ends the loop.
  while ((at = run.output.find('<', at)) != std::string::npos) {
    const std::size_t end = run.output.find('>', at);
    const std::string tag = run.output.substr(at, end - at);
    at = end;
    // A page tag opens a new list, so a page without words still counts, with an empty one.
    if (tag.starts_with("<page ")) pages.emplace_back();
    if (!tag.starts_with("<word ") || pages.empty()) continue;
    const auto number = [&](std::string_view key) {
      // Skips the key and the two characters after it: in <word xMin="100.5" the key starts at 6,
      // and 6 + 4 + 2 = 12 is the first digit. The conversion then stops at the closing quote.
      const std::size_t from = tag.find(std::string(key) + "=\"") + key.size() + 2;
      return std::stod(tag.substr(from));
    };
    pages.back().push_back(number("xMax") - number("xMin"));
  }
  return pages;
}

// Two forms that mean different fonts by /Helv: combined, each field is still drawn in its own
// form's font, so other readers give its words the widths they have in its own file.
TEST_F(OrganizeCommands, CombinedFormsDrawEachFieldInItsOwnFont) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
  const std::string sans = write("sans.pdf", form_with_helv("Helvetica", "left", "Illuminated"));
  const std::string mono = write("mono.pdf", form_with_helv("Courier", "right", "Illuminated"));
  // Each form is measured alone first, so the combined file is compared with what the tool really
  // gives and not with font tables.
  const std::vector<std::vector<double>> alone = {pdftotext_word_widths(sans).at(0), pdftotext_word_widths(mono).at(0)};
  ASSERT_EQ(alone[0].size(), 1U);
  ASSERT_EQ(alone[1].size(), 1U);
  // If both fonts gave about the same width, a mix-up would go unseen. In Courier at 12 points
  // each of the eleven letters takes 7.2, about 79 in all; Helvetica needs about 58.
  ASSERT_GT(std::abs(alone[0][0] - alone[1][0]), 5) << "the two fonts must tell apart";

  const ProgramStreams got = run({"combine", sans, mono, "--out", path("both.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(qpdf_checks(path("both.pdf")));
  const std::vector<std::vector<double>> combined = pdftotext_word_widths(path("both.pdf"));
  ASSERT_EQ(combined.size(), 2U);
  for (std::size_t page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(combined[page].size(), 1U);
    // Half a point allows for rounding but stays far below the difference of more than 5 required
    // above, so the other form's font fails.
    EXPECT_NEAR(combined[page][0], alone[page][0], 0.5);
  }
}

TEST_F(OrganizeCommands, SplitWritesNamedPartsAndPrintsTheirPaths) {
  const std::string in = write("report.pdf", text_document(letters(10)));
  // Empty names mean one part per page, ten in all. Otherwise the names and the texts of the
  // parts' first pages run side by side.
  struct Case {
    std::vector<std::string> mode;
    std::vector<std::string> names;
    std::vector<std::string> first_texts;
  };
  // The numbers after --before are first pages of parts: 3,7 cuts ten pages into 1-2, 3-6 and
  // 7-10. In 10,1,99 the order does not matter and 1 adds no empty part in front. A part of one
  // page is named p10, not p10-10.
  const Case cases[] = {
      {{"--before", "3,7"}, {"report-p1-2.pdf", "report-p3-6.pdf", "report-p7-10.pdf"}, {"PageA", "PageC", "PageG"}},
      {{"--every", "5"}, {"report-p1-5.pdf", "report-p6-10.pdf"}, {"PageA", "PageF"}},
      {{"--before", "10,1,99"}, {"report-p1-9.pdf", "report-p10.pdf"}, {"PageA", "PageJ"}},
      {{"--every", "1"}, {}, {}},  // one page each: checked by count below
      {{"--every", "0"}, {}, {}},  // the engine takes 0 as 1
  };
  // Gives each case its own folder, since parts left by an earlier case would spoil the count of
  // entries.
  int run_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode[0] + " " + c.mode[1]);
    // Neither this folder nor its parent exists yet, so the run has to create both.
    const std::string dir = path("parts" + std::to_string(run_number++) + "/nested");
    std::vector<std::string> words{"split", in, "--out-dir", dir};
    words.insert(words.end(), c.mode.begin(), c.mode.end());
    const ProgramStreams got = run(words);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    // A start past the last page makes no part, and the run says so.
    EXPECT_EQ(got.err, c.mode[1] == "10,1,99" ? "split: --before 99 ignored: the document has 10 pages\n" : "");
    // The folder holds the parts and nothing else (no part left half-way).
    const auto entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    EXPECT_EQ(entries, c.names.empty() ? 10 : static_cast<std::ptrdiff_t>(c.names.size()));
    if (c.names.empty()) {
      // One line is printed per part, so ten line ends mean ten paths.
      EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 10);
      EXPECT_TRUE(fs::exists(dir + "/report-p10.pdf"));
      continue;
    }
    std::string expected;
    // Paths are printed as the given folder plus the part's name, in page order.
    for (const std::string& name : c.names) expected += dir + "/" + name + "\n";
    EXPECT_EQ(got.out, expected);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const std::string part = dir + "/" + c.names[i];
      EXPECT_TRUE(qpdf_checks(part));
      // The first page's text shows that the part begins where its name says.
      EXPECT_EQ(pdftotext_pages(part).front(), c.first_texts[i]);
    }
  }
}

// A part that cannot be written ends the run with its path; the parts before it stay and are
// printed, no later part is written and nothing else is left in the folder.
TEST_F(OrganizeCommands, SplitStopsAtAPartItCannotWrite) {
  const std::string in = write("report.pdf", text_document(letters(4)));
  const std::string dir = path("parts");
  fs::create_directories(dir + "/report-p2.pdf");  // a folder where the second part would go
  // Four parts are due, and the second one meets the folder in its way.
  const ProgramStreams got = run({"split", in, "--every", "1", "--out-dir", dir});
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(got.out, dir + "/report-p1.pdf\n");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // system's reason after the path is left open.
  EXPECT_EQ(got.err.rfind("Vellumor-cli: " + dir + "/report-p2.pdf: ", 0), 0u) << got.err;
  EXPECT_EQ(pdftotext_pages(dir + "/report-p1.pdf").front(), "PageA");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  // A folder is listed in no fixed order, so the names are sorted before they are compared.
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"report-p1.pdf", "report-p2.pdf"}));
  // The obstacle must still be a folder: the failed part neither replaced nor removed it.
  EXPECT_TRUE(fs::is_directory(dir + "/report-p2.pdf"));
}

TEST_F(OrganizeCommands, SplitWritesIntoTheCurrentFolderByDefault) {
  write("report.pdf", text_document(letters(3)));
  // The shell is needed to change the current folder for the program alone. Both paths stand in
  // single quotes, so they may hold spaces but no single quote.
  const auto got = quirelet::testing::run_shell("cd '" + folder_.string() + "' && '" + QUIRELET_CLI_PATH +
                                                "' split report.pdf --every 2");
  ASSERT_EQ(got.exit_code, 0);
  // Without --out-dir the paths start with "./". Three pages by twos leave a last part of one
  // page.
  EXPECT_EQ(got.output, "./report-p1-2.pdf\n./report-p3.pdf\n");
  EXPECT_EQ(pdfinfo_facts(path("report-p3.pdf")).sizes.size(), 1u);
}

TEST_F(OrganizeCommands, SplitRefusals) {
  const std::string in = write("report.pdf", text_document(letters(2)));
  const std::string missing = path("missing.pdf");
  // No folder can be made below a plain file, which gives the last row its "Not a directory".
  const std::string blocker = write("blocker", "a file where a folder should go");
  // Neither mode and both modes get the same message. The rows with the missing input show that
  // the words come first: "-2" is refused as a number, while "0" passes and fails on the file. The
  // last row needs a readable input to get as far as the output folder.
  expect_refusals(
      {
          {{"split", "--every", "1"}, "split: missing file"},
          {{"split", missing}, "split: give either --every N or --before PAGES"},
          {{"split", missing, "--every", "1", "--before", "2"}, "split: give either --every N or --before PAGES"},
          {{"split", missing, "--every"}, "split: --every needs a value"},
          {{"split", missing, "--every", "0"}, missing + ": No such file or directory"},  // 0 is taken
          {{"split", missing, "--every", ""}, "bad --every"},
          {{"split", missing, "--every", "+"}, "bad --every"},
          {{"split", missing, "--every", "-2"}, "bad --every"},
          {{"split", missing, "--before", "0"}, "bad page number 0"},
          {{"split", missing, "--every", "1"}, missing + ": No such file or directory"},
          {{"split", in, "--every", "1", "--out-dir", blocker + "/parts"},
           "split: --out-dir " + blocker + "/parts: Not a directory"},
      },
      blocker + "/parts");
  // The refused output folder must not make the parts land next to the input instead.
  EXPECT_FALSE(fs::exists(path("report-p1.pdf")));
}

TEST_F(OrganizeCommands, RestrictedDocumentsRefuseExtractAndSplit) {
  QUIRELET_REQUIRE_QPDF();
  const std::string plain = text_document(letters(2));
  // The user password opens this file with changes and page assembly forbidden; the owner password
  // opens it without those limits.
  const auto locked = quirelet::testing::run_qpdf("--encrypt user owner 256 --assemble=n --modify=none --",
                                                  quirelet::testing::bytes(plain));
  ASSERT_FALSE(locked.output.empty()) << locked.messages;
  const std::string in = write("locked.pdf", quirelet::testing::text_of(locked.output));
  // Belongs to the first two rows, where the file was opened but the action is not allowed; a
  // missing or wrong password gets a message of its own.
  const std::string tail = "; open it with the owner password to make this change";
  // For split, never.pdf is the name of a folder, so the closing check also shows that none was
  // created before the refusal.
  expect_refusals(
      {
          {{"extract", in, "--password", "user", "--pages", "1", "--out", path("never.pdf")},
           "the document's security settings don't allow extracting pages" + tail},
          {{"split", in, "--password", "user", "--every", "1", "--out-dir", path("never.pdf")},
           "the document's security settings don't allow splitting the document" + tail},
          {{"extract", in, "--pages", "1", "--out", path("never.pdf")}, "the document is protected by a password"},
          {{"extract", in, "--password", "nope", "--pages", "1", "--out", path("never.pdf")},
           "the password is incorrect"},
      },
      path("never.pdf"));
  // The owner password lifts the restriction.
  const ProgramStreams got = run({"extract", in, "--password", "owner", "--pages", "2", "--out", path("page2.pdf")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_TRUE(qpdf_checks(path("page2.pdf")));
}

}  // namespace
}  // namespace quirelet::cli
