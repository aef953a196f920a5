// The text-recognition tools on the real program: a text page drawn to an image by our renderer
// and wrapped in a PDF by our own image import gets an invisible text layer whose pdftotext
// words agree with the original text, while the page still looks as it did; the program finds
// the models the build put beside it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using OcrCommands = ProgramFolder;

// Splitting on any whitespace drops line breaks and the form feed pdftotext puts after a page, so
// only the words and their order are compared. Case and punctuation stay part of a word.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Longest common subsequence of the two word lists over the longer list's length.
double word_agreement(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Two empty lists agree fully, which also avoids 0/0. If only one is empty, the table stays at
  // zero and the result is 0.
  if (a.empty() && b.empty()) return 1;
  // The extra first row and column stand for an empty prefix, so the i - 1 and j - 1 lookups stay
  // in range.
  std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Equal words extend the best match of both shorter prefixes; otherwise one word is dropped
      // from either side. "a b c" against "a x c" ends with 2, an agreement of 2/3.
      lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
    }
  }
  // Dividing by the longer list lowers the score for invented words as well as for missed ones.
  return static_cast<double>(lcs[a.size()][b.size()]) / static_cast<double>(std::max(a.size(), b.size()));
}

// pdftoppm's drawing of page 1 as RGB bytes after the PPM header.
std::string drawn_page(const std::string& pdf, const std::string& stem) {
  // With -singlefile the output is exactly stem.ppm, with no page number in the name, which is the
  // name opened next. At 72 dpi one pixel covers one point.
  quirelet::testing::run_program({"/usr/bin/pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
  std::ifstream in(stem + ".ppm", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  // The header has four fields (magic, width, height, maximum value), each ended by one whitespace
  // byte. For "P6\n612 792\n255\n" the loop moves past 3 + 4 + 4 + 4 = 15 bytes.
  for (int fields = 0; fields < 4 && at < bytes.size(); ++fields) {
    at = bytes.find_first_of(" \n", at) + 1;
  }
  return bytes.substr(std::min(at, bytes.size()));
}

// Compares colour bytes exactly, one channel at a time. Different sizes or an empty drawing count
// as 0, so a page that could not be drawn never passes as unchanged.
double pixel_agreement(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  return static_cast<double>(same) / static_cast<double>(a.size());
}

// Nineteen words in all. The lines are pasted unescaped into PDF literal strings, so they must
// hold no unbalanced parentheses or backslashes.
const char* const kLines[] = {"Harbour lights glow over seven quiet boats", "while the keeper writes numbers in",
                              "his logbook every evening before dark"};

// The program as the build leaves it finds its models without an installation or
// QUIRELET_MODELS: in the models folder beside it, where the build links them.
TEST_F(OcrCommands, TheBuiltProgramFindsTheModelsBesideIt) {
  if (!std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata")) {
    GTEST_SKIP() << "Debian's Tesseract data is not installed";
  }
  const std::string script = write("steps.json", R"([{"tool": "ocr_status", "args": {}}])");
  // env -u removes the variable for the child process only, so a value set in the developer's
  // shell cannot supply the models in place of the folder beside the program.
  const auto got = quirelet::testing::run_program_streams({"/usr/bin/env", "-u", "QUIRELET_MODELS", QUIRELET_CLI_PATH,
                                                           "run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::vector<Json> steps = printed_steps(got.out);
  ASSERT_EQ(steps.size(), 1u) << got.out;
  EXPECT_TRUE(steps[0].at("available").get<bool>());
  const std::filesystem::path beside = std::filesystem::path(QUIRELET_CLI_PATH).parent_path() / "models";
  // Must stop the test when the list is empty, because at(0) on the next line would throw.
  ASSERT_FALSE(steps[0].at("search_dirs").empty());
  EXPECT_EQ(steps[0].at("search_dirs").at(0), beside.string());
  for (const char* model : {"text-detection.traineddata", "text-recognition.traineddata"}) {
    // is_regular_file follows symbolic links, so a link whose target is gone fails here.
    EXPECT_TRUE(std::filesystem::is_regular_file(beside / model)) << model;
  }
}

TEST_F(OcrCommands, ScannedPageGetsAnInvisibleTextLayer) {
  quirelet::testing::PdfBuilder pdf;
  // Objects are numbered in the order they are added, and the references are written by hand: 3 is
  // the page, 4 its content, 5 the font. Reordering the calls breaks them.
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  // TL sets the 28-point line step that T* uses, so the baselines lie at 700, 672 and 644.
  std::string content = "BT /F1 20 Tf 28 TL 72 700 Td\n";
  for (const char* line : kLines) content += std::string("(") + line + ") Tj T*\n";
  pdf.add_stream("", content + "ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  write("text.pdf", pdf.build("/Root 1 0 R"));
  // The resolution matches the dpi given to doc_create below: 612 x 792 points become 1700 x 2200
  // pixels, and 1700 / 200 * 72 is 612 again.
  const auto drawn = run({"render", path("text.pdf"), "--page", "1", "--dpi", "200", "--out", path("scan.png")});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  // The order matters: scan.pdf is saved before recognition to serve as the picture to compare
  // with, and searchable.pdf after it. The last two calls meet a page that already has its text
  // layer.
  const std::string script = write("steps.json", R"([{"tool": "ocr_status", "args": {}},
    {"tool": "doc_create", "args": {"from": "images", "paths": ["scan.png"], "dpi": 200}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "scan.pdf"}},
    {"tool": "ocr_recognize", "args": {"doc": 1, "dpi": 1200}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "searchable.pdf"}},
    {"tool": "ocr_recognize", "args": {"doc": 1}},
    {"tool": "ocr_recognize", "args": {"doc": 1, "skip_text_pages": false, "pages": [1]}}])");
  // The local variable hides the fixture's run method even within its own initialiser, hence
  // this->.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;
  if (!steps[0].at("available").get<bool>()) GTEST_SKIP() << "the recognition models are not installed";
  EXPECT_EQ(steps[0].at("languages"), Json::parse(R"([{"code": "en", "name": "English"}])"));
  EXPECT_GE(steps[0].at("search_dirs").size(), 2u);

  const Json& recognized = steps[3];
  ASSERT_EQ(recognized.at("pages").size(), 1u);
  EXPECT_EQ(recognized.at("pages").at(0).at("page"), 1);
  // Only a coarse floor on the reported count; the words themselves are compared further down.
  EXPECT_GT(recognized.at("words").get<int>(), 5);

  const std::string searchable = path("searchable.pdf");
  EXPECT_TRUE(qpdf_checks(searchable));
  const auto original = quirelet::testing::run_program({"/usr/bin/pdftotext", path("text.pdf"), "-"});
  const auto found = quirelet::testing::run_program({"/usr/bin/pdftotext", searchable, "-"});
  // With 19 words expected, one misread word gives 18/19, about 0.947, and fails, while one extra
  // word gives 19/20 and just passes.
  EXPECT_GE(word_agreement(words_of(original.output), words_of(found.output)), 0.95) << original.output << "\n---\n"
                                                                                     << found.output;
  // The page is 612 x 792 x 3 = 1,454,112 bytes at this resolution, so up to 14,541 of them may
  // differ.
  EXPECT_GE(pixel_agreement(drawn_page(path("scan.pdf"), path("before")), drawn_page(searchable, path("after"))), 0.99);

  // The page has text now: skipped by default, recognised again when asked.
  EXPECT_EQ(steps[5].at("pages").at(0).at("skipped"), "the page already contains text");
  EXPECT_EQ(steps[5].at("words"), 0);
  EXPECT_GT(steps[6].at("words").get<int>(), 5);
}

TEST_F(OcrCommands, FilesAndArgumentErrors) {
  write("text.pdf", text_document({"already text"}));
  std::filesystem::create_directories(folder_ / "other");
  // Same file name as the first input but different text, so the byte comparison below can tell
  // which input an output came from.
  write("other/text.pdf", text_document({"second copy"}));
  const std::string script = write("steps.json", R"([{"tool": "ocr_recognize_files",
      "args": {"folder": "out", "paths": ["text.pdf", "missing.pdf", "other/text.pdf"], "dpi": 30}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  // Only a failure that reports something not installed skips the test; any other non-zero status
  // still fails on the next line.
  if (run.exit_code != 0 && run.err.find("not installed") != std::string::npos) GTEST_SKIP() << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 1u);
  const Json& files = steps[0].at("files");
  // The missing file keeps its place in the results, so indexes follow the input order, and its
  // failure does not change the exit status of the run.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].at("skipped_pages"), Json::array({1}));
  EXPECT_EQ(files[0].at("words"), 0);
  EXPECT_TRUE(files[1].contains("error"));
  EXPECT_EQ(files[1].at("path"), "missing.pdf");
  // The second input of that name takes a numbered name rather than the first one's place; every
  // page had text, so it is written unchanged.
  EXPECT_EQ(files[2].at("output"), (folder_ / "out" / "text (2).pdf").string());
  EXPECT_EQ(quirelet::testing::read_file(folder_ / "out" / "text (2).pdf"),
            quirelet::testing::read_file(folder_ / "other" / "text.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "out" / "text.pdf"));
  // One line per file on standard error as each is done, the failure's reason after its name.
  std::istringstream told(run.err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(told, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << run.err;
  EXPECT_EQ(lines[0], "text recognition, file 1 of 3: text.pdf: 0 words");
  // The failure's own message begins with the path too, so the name appears twice. Only the start
  // is compared, which leaves the wording of the reason open.
  EXPECT_TRUE(lines[1].starts_with("text recognition, file 2 of 3: missing.pdf: missing.pdf")) << lines[1];
  EXPECT_EQ(lines[2], "text recognition, file 3 of 3: other/text.pdf: 0 words");

  // The array is left open here and closed by each failing step. As doc_open is step 1, the
  // messages name step 2, counting from one, unlike the indexes into steps.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "text.pdf"}}, )";
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"tool": "ocr_recognize", "args": {"doc": 1, "dpi": "300"}}])",
       "step 2 (ocr_recognize): dpi must be a number"},
      {R"({"tool": "ocr_recognize", "args": {"doc": 1, "language": "de"}}])",
       "step 2 (ocr_recognize): unsupported language de"},
      {R"({"tool": "ocr_recognize", "args": {"doc": 1, "language": 5}}])",
       "step 2 (ocr_recognize): language must be a string"},
      {R"({"tool": "ocr_recognize", "args": {"doc": 1, "skip_text_pages": 1}}])",
       "step 2 (ocr_recognize): skip_text_pages must be true or false"},
      {R"({"tool": "ocr_recognize", "args": {"doc": 1, "pages": []}}])",
       "step 2 (ocr_recognize): pages must list at least one page"},
  };
  for (const auto& [step, message] : failures) {
    const std::string bad = write("bad.json", prefix + step);
    const auto result = this->run({"run", "--script", bad, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The whole of standard error is compared, so a refusal must print this single line and
    // nothing else.
    EXPECT_EQ(result.err, "Vellumor-cli: " + message + "\n");
  }
}

}  // namespace
}  // namespace quirelet::cli
