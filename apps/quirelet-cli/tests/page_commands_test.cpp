// `Vellumor-cli render` and `text`, run as the real program on documents the tests make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using quirelet::testing::ProgramStreams;

using PageCommands = ProgramFolder;

std::string file_text(const std::string& path) {
  const auto bytes = quirelet::testing::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// Takes four bytes from `at`, most significant first, as PNG stores its integers: 00 00 03 30
// gives 0x330, which is 816. Each char passes through unsigned char first, because where char is
// signed a byte of 0x80 or more would widen with its sign and set the higher bytes. The caller
// must know that at + 3 lies inside the string.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) | static_cast<unsigned char>(bytes[at + 3]);
}

TEST_F(PageCommands, RenderWritesEachFormatAtTheRequestedSize) {
  const std::string input = write("letter.pdf", text_document({"One", "Two"}));
  struct Case {
    std::vector<std::string> options;
    std::string out;
    std::string signature;
    std::string summary;
  };
  // Sizes are points times dpi over 72, on a page of 612 by 792 points: 612 * 96 / 72 = 816. At 15
  // dpi the width is 127.5 and comes out as 128, and at 0.001 dpi both sides fall far below one
  // pixel yet stay at 1. The rows also fix which spellings of a number are taken: a plus sign, a
  // trailing .0 and an exponent.
  const Case cases[] = {
      // Page 1 at 96 dpi unless asked otherwise; the extension decides the format, in any case.
      {{}, "page.PNG", "\x89PNG\r\n\x1a\n", "rendered page 1 at 96 dpi: 816\u00D71056 px in "},
      {{"--page", "+2", "--dpi", "72"}, "page.jpeg", "\xFF\xD8\xFF", "rendered page 2 at 72 dpi: 612\u00D7792 px in "},
      {{"--dpi", "36.0"}, "page.tif", "II*", "rendered page 1 at 36 dpi: 306\u00D7396 px in "},
      {{"--dpi", "1.5e1"}, "page.pam", "P7\n", "rendered page 1 at 15 dpi: 128\u00D7165 px in "},
      {{"--dpi", "0.001"}, "tiny.png", "\x89PNG\r\n\x1a\n", "rendered page 1 at 0.001 dpi: 1\u00D71 px in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::vector<std::string> words{"render", input, "--out", path(c.out)};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const ProgramStreams got = run(words);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(got.out, "");
    // rfind with position 0 can match only at the very start. The summary stops where the elapsed
    // time begins, since that number differs from run to run.
    EXPECT_EQ(got.err.rfind(c.summary, 0), 0u) << got.err;
    EXPECT_TRUE(got.err.ends_with(" ms\n")) << got.err;
    const std::string image = file_text(path(c.out));
    EXPECT_EQ(image.rfind(c.signature, 0), 0u);
    // In a PNG the eight-byte signature is followed by the header chunk's length and type, four
    // bytes each, so the width stands at offset 16 and the height at 20. This checks the picture
    // itself and not just the size the program reports.
    if (c.out == "page.PNG") {
      EXPECT_EQ(big_endian(image, 16), 816u);
      EXPECT_EQ(big_endian(image, 20), 1056u);
    }
  }
}

TEST_F(PageCommands, PamHoldsTheHeaderAndEveryPixel) {
  const std::string input = write("letter.pdf", text_document({"Pixels"}));
  // 9 dpi is an eighth of 72, so the page measures 76.5 by 99 pixels and the width rounds up to
  // 77.
  const ProgramStreams got = run({"render", input, "--dpi", "9", "--out", path("small.pam")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::string header = "P7\nWIDTH 77\nHEIGHT 99\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const std::string image = file_text(path("small.pam"));
  ASSERT_EQ(image.rfind(header, 0), 0u) << image.substr(0, 80);
  // A wrong size must stop the test here, because the loop below reads four bytes at a time: 77 *
  // 99 * 4 = 30492 bytes is a whole number of pixels, so i + 3 stays in range.
  ASSERT_EQ(image.size(), header.size() + 77u * 99u * 4u);
  // The pixels are the drawn page itself: opaque everywhere, white at the corner, the text
  // darker. At 9 dpi the 24-point line is three pixels tall, so no pixel of it is covered whole.
  const std::string_view pixels = std::string_view(image).substr(header.size());
  bool opaque = true;
  std::size_t dark = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    opaque = opaque && static_cast<unsigned char>(pixels[i + 3]) == 255;
    // One colour byte is enough to spot the text, and a limit well above black also counts pixels
    // that the thin strokes cover only in part.
    if (static_cast<unsigned char>(pixels[i]) < 192) ++dark;
  }
  EXPECT_TRUE(opaque);
  EXPECT_EQ(pixels.substr(0, 4), std::string(4, '\xff'));
  EXPECT_GT(dark, 0u);
}

TEST_F(PageCommands, RenderRefusesBadWordsBeforeReadingTheFile) {
  const std::string missing = path("missing.pdf");
  const std::string out = path("x.png");
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  // No row names an existing input, so a message about the words shows that they were judged
  // before the file was opened; only the last row, whose words are good, gets as far as the
  // missing file. `1e` must fail as a whole and not be read as 1, and `.png` counts as a name
  // without an extension.
  const Case cases[] = {
      {{"render", "--out", out}, "render: missing file"},
      {{"render", missing, "--page", "-2", "--out", out}, "bad --page"},
      {{"render", missing, "--page", "two", "--out", out}, "bad --page"},
      {{"render", missing, "--page", "0", "--out", out}, "--page must be at least 1"},
      {{"render", missing, "--dpi", "ninety", "--out", out}, "bad --dpi"},
      {{"render", missing, "--dpi", "1e", "--out", out}, "bad --dpi"},
      {{"render", missing}, "render: missing --out (.png, .jpg, .tif or .pam)"},
      {{"render", missing, "--out", path("page")},
       "render: --out " + path("page") + ": use a .png, .jpg, .tif or .pam name"},
      {{"render", missing, "--out", "page.gif"}, "render: --out page.gif: use a .png, .jpg, .tif or .pam name"},
      {{"render", missing, "--out", ".png"}, "render: --out .png: use a .png, .jpg, .tif or .pam name"},
      {{"render", missing, "--out", out}, missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.err, "Vellumor-cli: " + c.err + "\n");
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(PageCommands, RenderReportsTheJobsFailure) {
  const std::string input = write("letter.pdf", text_document({"Only"}));
  // A well-formed page number passes the check of the words and fails only against the opened
  // document, which has one page.
  const ProgramStreams beyond = run({"render", input, "--page", "5", "--out", path("p5.png")});
  EXPECT_EQ(beyond.exit_code, 1);
  EXPECT_EQ(beyond.err, "Vellumor-cli: page 5 does not exist\n");
  EXPECT_FALSE(fs::exists(path("p5.png")));
  const ProgramStreams unwritable = run({"render", input, "--out", path("no/such/dir/p.png")});
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_EQ(unwritable.err, "Vellumor-cli: " + path("no/such/dir/p.png") + ": No such file or directory\n");
}

TEST_F(PageCommands, TextPrintsPagesSeparatedByFormFeeds) {
  const std::string input = write("three.pdf", text_document({"Alpha beta", "Gamma", "Delta"}));
  const ProgramStreams all = run({"text", input});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  // Each page's text ends in its own newline, and the separator is a form feed with a newline, put
  // between pages and not after the last.
  EXPECT_EQ(all.out, "Alpha beta\n\f\nGamma\n\f\nDelta\n");
  EXPECT_EQ(all.err, "");
  const ProgramStreams third = run({"text", input, "--page", "3"});
  ASSERT_EQ(third.exit_code, 0) << third.err;
  EXPECT_EQ(third.out, "Delta\n");
  // Of two pages asked for, neither is taken over the other.
  const ProgramStreams twice = run({"text", input, "--page", "3", "--page", "9"});
  // Page 3 exists and could have been printed, so the empty output shows that the repeated option
  // is refused before text is written.
  EXPECT_EQ(twice.exit_code, 1);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err, "Vellumor-cli: text: --page given twice\n");
}

// A long document is read by several workers at once; its pages still come out in order, and
// the text is the same as one page at a time gives.
TEST_F(PageCommands, TextOfALongDocumentKeepsThePageOrder) {
  std::vector<std::string> pages;
  std::string expected;
  for (int n = 1; n <= 150; ++n) {
    // Page 1 gets nothing in front of it; each later page is preceded by the form feed and newline
    // that `text` puts between pages.
    pages.push_back("Page " + std::to_string(n) + " of many");
    expected += (n > 1 ? "\f\n" : "") + pages.back() + "\n";
  }
  const std::string input = write("long.pdf", text_document(pages));
  const ProgramStreams all = run({"text", input});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, expected);
  EXPECT_EQ(all.err, "");
  const ProgramStreams one = run({"text", input, "--page", "97"});
  EXPECT_EQ(one.out, "Page 97 of many\n");
}

// Far longer than the few pages read ahead of the printing and than the pages one reader's
// document serves before it is opened again: every page comes out once, in order, on many
// workers and on one (a single processor allowed).
TEST_F(PageCommands, TextOfAVeryLongDocumentComesOutWholeAndInOrder) {
  std::vector<std::string> pages;
  std::string expected;
  for (int n = 1; n <= 1100; ++n) {
    pages.push_back("Line " + std::to_string(n));
    expected += (n > 1 ? "\f\n" : "") + pages.back() + "\n";
  }
  const std::string input = write("longer.pdf", text_document(pages));
  const ProgramStreams all = run({"text", input});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, expected);
  EXPECT_EQ(all.err, "");
  // Placed after the comparison above, so that a machine without taskset has still run the check
  // on its usual processors.
  if (!std::filesystem::exists("/usr/bin/taskset")) GTEST_SKIP() << "taskset is not installed";
  // taskset limits the program to processor 0. The paths stand in single quotes so that the shell
  // keeps spaces in them, and standard error is dropped so that only the printed text is compared.
  const auto alone = quirelet::testing::run_shell("/usr/bin/taskset -c 0 '" + std::string(QUIRELET_CLI_PATH) +
                                                  "' text '" + input + "' 2>/dev/null");
  ASSERT_EQ(alone.exit_code, 0);
  EXPECT_EQ(alone.output, expected);
}

TEST_F(PageCommands, TextFailures) {
  const std::string input = write("one.pdf", text_document({"Solo"}));
  const std::string missing = path("missing.pdf");
  struct Case {
    std::vector<std::string> words;
    std::string out;
    std::string err;
  };
  // Where the words are bad and the file is missing too, the message about the words is expected,
  // as they are checked first. A repeated --page is reported ahead of its bad value x. In the last
  // row the failing page gets a line of its own, without the program's name, before the closing
  // line that lists it again.
  const Case cases[] = {
      {{"text"}, "", "Vellumor-cli: text: missing file\n"},
      {{"text", missing, "--page", "0"}, "", "Vellumor-cli: bad --page: expected a positive page number\n"},
      {{"text", missing, "--page", "2", "--page", "x"}, "", "Vellumor-cli: text: --page given twice\n"},
      {{"text", missing, "--page"}, "", "Vellumor-cli: text: --page needs a value\n"},
      {{"text", missing}, "", "Vellumor-cli: " + missing + ": No such file or directory\n"},
      {{"text", input, "--page", "4"},
       "",
       "page 4: page 4 does not exist\nVellumor-cli: text: page(s) 4 could not be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProgramStreams got = run(c.words);
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
  const ProgramStreams not_pdf = run({"text", write("notes.txt", "just words\n")});
  EXPECT_EQ(not_pdf.exit_code, 1);
  EXPECT_EQ(not_pdf.err.rfind("Vellumor-cli: text: the file is not a readable PDF", 0), 0u) << not_pdf.err;
}

TEST_F(PageCommands, EncryptedDocumentsNeedTheirPassword) {
  QUIRELET_REQUIRE_QPDF();
  // qpdf takes the user password, the owner password and the key length in that order, so `secret`
  // is what opens the file for a reader.
  const auto encrypted =
      quirelet::testing::run_qpdf("--encrypt secret owner 256 --", quirelet::testing::bytes(text_document({"Hidden"})));
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
  const std::string input = write("locked.pdf", std::string(encrypted.output.begin(), encrypted.output.end()));
  const ProgramStreams without = run({"text", input});
  EXPECT_EQ(without.exit_code, 1);
  EXPECT_EQ(without.err, "Vellumor-cli: text: the document is protected by a password\n");
  // A wrong password must be told apart from none at all, so the two runs expect different
  // messages.
  const ProgramStreams wrong = run({"text", input, "--password", "guess"});
  EXPECT_EQ(wrong.err, "Vellumor-cli: text: the password is incorrect\n");
  const ProgramStreams right = run({"text", input, "--password", "secret"});
  ASSERT_EQ(right.exit_code, 0) << right.err;
  EXPECT_EQ(right.out, "Hidden\n");
  const ProgramStreams drawn = run({"render", input, "--password", "secret", "--out", path("locked.png")});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  // Drawing says why, in the words `text` and `info` use.
  const ProgramStreams refused = run({"render", input, "--out", path("refused.png")});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "Vellumor-cli: render: the document is protected by a password\n");
  EXPECT_FALSE(fs::exists(path("refused.png")));
  const ProgramStreams guessed = run({"render", input, "--password", "guess", "--out", path("guessed.png")});
  EXPECT_EQ(guessed.err, "Vellumor-cli: render: the password is incorrect\n");
  EXPECT_FALSE(fs::exists(path("guessed.png")));
  EXPECT_EQ(run({"info", input}).err, "Vellumor-cli: the document is protected by a password\n");
}

}  // namespace
}  // namespace quirelet::cli
