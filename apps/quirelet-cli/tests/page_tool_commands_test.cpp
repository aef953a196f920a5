// The page tools through the real program: combining files, splitting and extracting pages
// inside the root folder, with qpdf reading what they wrote.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Builds blank Letter pages, 612 by 792 points. The catalog is object 1 and the page tree 2, so
// page i, counted from 0, is object 3 + i, as the /Kids list expects.
std::string letter_pages(int pages) {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  return pdf.build("/Root 1 0 R");
}

// A failed run gives -1, which no real page count equals, so the caller's check fails with a
// telling value.
int qpdf_pages(const std::string& file) {
  const auto shown = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", file});
  return shown.exit_code == 0 ? std::stoi(shown.output) : -1;
}

using PageToolCommands = ProgramFolder;

TEST_F(PageToolCommands, ScriptCombinesSplitsAndExtractsInsideTheRoot) {
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  write("a.pdf", letter_pages(2));
  write("b.pdf", letter_pages(3));
  // Later steps use what earlier ones wrote: 2 + 3 pages make both.pdf, which is then opened as
  // document 1. Splitting its five pages by two gives parts of 2, 2 and 1, and position 6 puts the
  // blank after the last page.
  const std::string script = write("pages.json", R"([
    {"tool": "doc_combine", "args": {"paths": ["a.pdf", "b.pdf"], "out": "both.pdf"}},
    {"tool": "doc_open", "args": {"path": "both.pdf"}},
    {"tool": "doc_split", "args": {"doc": 1, "every": 2, "out_dir": "parts"}},
    {"tool": "page_extract", "args": {"doc": 1, "pages": [5, 1], "out": "picked.pdf"}},
    {"tool": "page_insert_blank", "args": {"doc": 1, "at": 6}}])");
  const auto ran = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(qpdf_pages(path("both.pdf")), 5);
  EXPECT_EQ(qpdf_pages(path("parts/both-part1.pdf")), 2);
  EXPECT_EQ(qpdf_pages(path("parts/both-part3.pdf")), 1);
  EXPECT_EQ(qpdf_pages(path("picked.pdf")), 2);
  // The blank page is added to the open document and not saved, so the sixth page shows in the
  // printed result while both.pdf keeps five.
  EXPECT_NE(ran.out.find("\"pages\": 6"), std::string::npos) << ran.out;
}

TEST_F(PageToolCommands, PathsOutsideTheRootAreRefused) {
  write("a.pdf", letter_pages(1));
  // Here the tool is named directly on the command line, with its argument as name=value; the
  // split below checks the same limit through a script.
  const auto combined =
      run({"run", "doc_combine", R"(paths=["a.pdf", "../elsewhere.pdf"])", "--root", folder_.string()});
  EXPECT_EQ(combined.exit_code, 1);
  EXPECT_NE(combined.err.find("../elsewhere.pdf is outside the allowed directory"), std::string::npos) << combined.err;

  const std::string script = write("out.json", R"([
    {"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "doc_split", "args": {"doc": 1, "every": 1, "out_dir": "../parts"}}])");
  const auto split = run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(split.exit_code, 1);
  EXPECT_NE(split.err.find("../parts is outside the allowed directory"), std::string::npos) << split.err;
  // The refusal must come before anything is written, so the folder next to the root must not
  // exist.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "parts"));
}

}  // namespace
}  // namespace quirelet::cli
