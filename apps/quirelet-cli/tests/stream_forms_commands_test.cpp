// Files whose streams or dictionaries are written in forms that other readers take, or that only
// this program shows: the program reads their words, and what it writes from them (a full
// rewrite, an extract, a combine, a split) holds every page and word for qpdf, pdftotext and
// mutool alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using quirelet::testing::PdfBuilder;
using quirelet::testing::ProgramStreams;
using quirelet::testing::run_program;

// The same lists write the pages and check what is read back. The two pages share no word, so a
// lost, repeated or swapped page shows up as a difference.
const std::vector<std::string> kFirstWords = {"Quarterly", "figures", "held", "here"};
const std::vector<std::string> kSecondWords = {"Second", "page"};

// A word gets a space before it unless the text still ends in the opening parenthesis, so
// {"Second", "page"} becomes "(Second page) Tj". Nothing is escaped: words must not hold
// parentheses or backslashes.
std::string shown(const std::vector<std::string>& words) {
  std::string text = "BT /F1 18 Tf 72 700 Td (";
  for (const std::string& word : words) text += (text.back() == '(' ? "" : " ") + word;
  return text + ") Tj ET";
}

// Writes the stream by hand so that the bytes after the keyword stream can be chosen. The caller's
// after_keyword must hold the line ending itself. /Length counts the data alone, neither those
// bytes nor the newline before endstream.
std::string stream_body(std::string_view entries, std::string_view after_keyword, std::string_view data) {
  return "<< /Length " + std::to_string(data.size()) + " " + std::string(entries) + " >>\nstream" +
         std::string(after_keyword) + std::string(data) + "\nendstream";
}

// Compresses with the library's own stream class and takes the raw, still encoded bytes, ready to
// be placed in a hand-written body.
std::string flate(std::string_view text) {
  const cos::CosStream compressed = cos::CosStream::new_flate({}, quirelet::testing::bytes(text));
  return quirelet::testing::text_of(compressed.raw());
}

// Two pages in a tree (2): the first (3) with `first_page_end` closing its dictionary, the
// second (4) with plain content (5); the font is object 6, its body given, and `first_content`
// is object 7 when not empty.
std::string two_pages(std::string_view first_page_end, std::string_view font, std::string_view first_content = {}) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  // The page dictionary is left open here. For the first page the caller's text must close it,
  // which lets a case put a whole stream inside the page; the second page is closed normally. Both
  // pages use font 6, so a damaged font touches both.
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 6 0 R >> >> ";
  pdf.add(page + std::string(first_page_end));
  pdf.add(page + "/Contents 5 0 R >>");
  pdf.add(stream_body("", "\n", shown(kSecondWords)));
  pdf.add(font);
  // Without this object the file ends at 6, as in the case whose first page carries its content
  // inside itself.
  if (!first_content.empty()) pdf.add(first_content);
  return pdf.build("/Root 1 0 R");
}

// The well-formed font; the case with the unclosed dictionary spells out the same entries without
// the closing brackets.
constexpr std::string_view kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// The name is only a label for the failure trace; file holds the bytes of a complete PDF.
struct OddFile {
  const char* name;
  std::string file;
};

// Whatever its oddity, a case must show kFirstWords on page 1 and kSecondWords on page 2, because
// the tests below expect the same words from each of them.
std::vector<OddFile> odd_files() {
  return {
      {"spaces before CR LF after the keyword stream, Flate data",
       two_pages("/Contents 7 0 R >>", kFont,
                 stream_body("/Filter /FlateDecode", "   \r\n", flate(shown(kFirstWords))))},
      {"a tab and a space before LF after the keyword stream",
       two_pages("/Contents 7 0 R >>", kFont, stream_body("", "\t \n", shown(kFirstWords)))},
      {"content stream held inside the page",
       two_pages("/Contents " + stream_body("", "\n", shown(kFirstWords)) + "\n>>", kFont)},
      {"font dictionary never closed",
       two_pages("/Contents 7 0 R >>", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica",
                 stream_body("", "\n", shown(kFirstWords)))},
  };
}

// Splits at any white space, including the form feeds that text tools put between pages, so line
// breaks and spacing do not matter in a comparison. Text without words gives an empty list.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The first list is taken by value and extended, so the caller's own list stays as it was.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every word mutool draws as text, in order.
std::vector<std::string> mutool_words(const std::string& path) {
  return words_of(run_program({"/usr/bin/mutool", "draw", "-q", "-F", "txt", path}).output);
}

// Holds the two sides of each check: what other tools read in a file the program wrote, and what
// the program reads itself. The odd input files go only to the program, since the other tools need
// not accept them.
class StreamForms : public ProgramFolder {
 protected:
  // What the peers read in `path`: a clean check, one page per entry, each with its words.
  static void expect_peers_read(const std::string& path, const std::vector<std::vector<std::string>>& pages) {
    SCOPED_TRACE(path);
    // qpdf --check exits with 3 for mere warnings, so requiring 0 rejects a file that qpdf had to
    // repair as well as a broken one.
    EXPECT_EQ(run_program({"/usr/bin/qpdf", "--check", path}).exit_code, 0);
    EXPECT_EQ(qpdf_pages(path), static_cast<int>(pages.size()));
    std::vector<std::string> all;
    std::vector<std::vector<std::string>> by_pdftotext;
    // pdftotext is compared page by page, which shows a word that landed on the wrong page. The
    // mutool comparison below has one run of words for the whole file, so there the expected pages
    // are joined in order.
    for (const std::string& page : pdftotext_pages(path)) by_pdftotext.push_back(words_of(page));
    EXPECT_EQ(by_pdftotext, pages);
    for (const auto& page : pages) all = joined(all, page);
    EXPECT_EQ(mutool_words(path), all);
  }

  // The program's own reading: the page count `info` gives, and the words `text` gives.
  static void expect_program_reads(const std::string& path, int pages, const std::vector<std::string>& words) {
    SCOPED_TRACE(path);
    const ProgramStreams info = run({"info", path});
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(info.exit_code, 0) << info.err;
    // A missing "pages" key reads as null here, which is unequal to the number, so it fails the
    // check instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(info.out)["pages"], pages) << info.out;
    const ProgramStreams text = run({"text", path});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(words_of(text.out), words);
  }
};

// Tests that need the other tools skip when one of the three is absent; those that only ask the
// program itself run without this check.
bool have_peers() {
  for (const char* tool : {"/usr/bin/qpdf", "/usr/bin/pdftotext", "/usr/bin/mutool"}) {
    if (!std::filesystem::exists(tool)) return false;
  }
  return true;
}

TEST_F(StreamForms, TheProgramReadsEveryWord) {
  for (const OddFile& c : odd_files()) {
    SCOPED_TRACE(c.name);
    expect_program_reads(write("in.pdf", c.file), 2, joined(kFirstWords, kSecondWords));
  }
}

TEST_F(StreamForms, AFullRewriteKeepsEveryPageAndWord) {
  if (!have_peers()) GTEST_SKIP() << "qpdf, pdftotext or mutool missing";
  for (const OddFile& c : odd_files()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("in.pdf", c.file);
    const std::string out = path("full.pdf");
    // With --full the output is written anew, so the odd form must be gone from it: the other
    // tools have to read the result as well as the program does.
    const ProgramStreams got = run({"edit", in, "--out", out, "--full"});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    expect_peers_read(out, {kFirstWords, kSecondWords});
    expect_program_reads(out, 2, joined(kFirstWords, kSecondWords));
  }
}

TEST_F(StreamForms, AnUpdateKeepsWhatTheProgramReads) {
  for (const OddFile& c : odd_files()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("in.pdf", c.file);
    const std::string out = path("update.pdf");
    // Without --full the change is saved as an update, so only the program's own reading is
    // checked, and the test needs none of the other tools.
    const ProgramStreams got = run({"edit", in, "--out", out, "--title", "Kept"});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    expect_program_reads(out, 2, joined(kFirstWords, kSecondWords));
  }
}

TEST_F(StreamForms, ExtractCombineAndSplitKeepEveryPageAndWord) {
  if (!have_peers()) GTEST_SKIP() << "qpdf, pdftotext or mutool missing";
  for (const OddFile& c : odd_files()) {
    SCOPED_TRACE(c.name);
    const std::string in = write("in.pdf", c.file);

    const std::string first = path("first.pdf");
    ProgramStreams got = run({"extract", in, "--pages", "1", "--out", first});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    expect_peers_read(first, {kFirstWords});

    const std::string both = path("both.pdf");
    // The same file is given twice on purpose: both copies must arrive, in order, as four pages.
    got = run({"combine", in, in, "--out", both});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    expect_peers_read(both, {kFirstWords, kSecondWords, kFirstWords, kSecondWords});

    const std::string parts = path("parts");
    // The folder is shared by all cases in the loop. Without this removal, parts from the case
    // before could pass for parts that this run failed to write.
    std::filesystem::remove_all(parts);
    got = run({"split", in, "--every", "1", "--out-dir", parts});
    ASSERT_EQ(got.exit_code, 0) << got.err;
    // The output lists one path per part in page order, each named from the input's stem and its
    // page: in.pdf gives in-p1.pdf and in-p2.pdf.
    EXPECT_EQ(got.out, parts + "/in-p1.pdf\n" + parts + "/in-p2.pdf\n");
    expect_peers_read(parts + "/in-p1.pdf", {kFirstWords});
    expect_peers_read(parts + "/in-p2.pdf", {kSecondWords});
  }
}

}  // namespace
}  // namespace quirelet::cli
