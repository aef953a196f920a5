// doc_create from image files and from text on the real program, the saved files read back by
// qpdf, pdfimages, pdfinfo and pdftotext.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using CreateCommands = ProgramFolder;

// Creates PDFs from images and text, through scripts and through one direct tool call, and checks
// page sizes, titles and content with outside readers. Scripts save document 1, the one
// `doc_create` has just opened, while the direct call writes its files into a folder and reports
// on each input. The failure cases differ: a broken image ends its script, but an unreadable PDF
// among several inputs only marks its own entry.
TEST_F(CreateCommands, ImagesBecomePagesWhoseJpegDataIsTheFileItself) {
  if (!std::filesystem::exists("/usr/bin/cjpeg") || !std::filesystem::exists("/usr/bin/pdfimages")) {
    GTEST_SKIP() << "cjpeg or pdfimages is not installed";
  }
  const std::string jpeg = make_jpeg(folder_, "photo.jpg");
  // Listing the same file twice must still give two pages and two extractable images.
  const std::string script = write("steps.json", R"([
    {"tool": "doc_create", "args": {"from": "images", "paths": ["photo.jpg", "photo.jpg"]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("\"Images.pdf\""), std::string::npos) << run.out;
  const std::string out = path("out.pdf");
  EXPECT_TRUE(qpdf_checks(out));
  // 32 × 20 pixels; a JFIF segment that gives only the aspect ratio means 72 per inch.
  const PdfFacts facts = pdfinfo_facts(out);
  ASSERT_TRUE(facts.read);
  EXPECT_EQ(facts.sizes, (std::vector<std::string>{"32 x 20", "32 x 20"}));
  // The title is the image's name without its extension.
  EXPECT_EQ(facts.title, "photo");
  const auto images = quirelet::testing::run_program({"/usr/bin/pdfimages", "-all", out, path("img")});
  ASSERT_EQ(images.exit_code, 0);
  for (const char* extracted : {"img-000.jpg", "img-001.jpg"}) {
    // With -all, pdfimages writes JPEG data out as stored, so equal bytes show that the image was
    // not encoded again.
    EXPECT_EQ(quirelet::testing::read_file(path(extracted)), quirelet::testing::read_file(jpeg)) << extracted;
  }
}

TEST_F(CreateCommands, TextFileBecomesPagesOfItsWords) {
  std::string text = "Quarterly notes\n";
  // The heading and 60 items make 61 lines, enough to spill onto a second page.
  for (int i = 1; i <= 60; ++i) text += "item " + std::to_string(i) + " (done)\n";
  write("notes.txt", text);
  const std::string script = write("steps.json", R"([
    {"tool": "doc_create", "args": {"from": "text", "path": "notes.txt"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "notes.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const std::string out = path("notes.pdf");
  EXPECT_TRUE(qpdf_checks(out));
  const PdfFacts facts = pdfinfo_facts(out);
  EXPECT_EQ(facts.title, "notes");
  EXPECT_EQ(facts.sizes, (std::vector<std::string>{"612 x 792", "612 x 792"}));
  const auto pages = pdftotext_pages(out);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].starts_with("Quarterly notes\nitem 1 (done)")) << pages[0];
  // Checking the start of the first page and the end of the last catches text lost at either end.
  EXPECT_TRUE(pages[1].ends_with("item 60 (done)")) << pages[1];
}

TEST_F(CreateCommands, ABrokenImageEndsTheScriptWithItsName) {
  // The bytes begin with the real PNG signature, so the file looks like a PNG but has no valid
  // chunks after it.
  write("broken.png", "\x89PNG\r\n\x1a\nnot really");
  const std::string script = write("steps.json", R"([
    {"tool": "doc_create", "args": {"from": "images", "paths": ["broken.png"]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(run.exit_code, 1);
  // Both streams are searched, so the test does not depend on which one carries the message.
  EXPECT_NE((run.out + run.err).find("broken.png: "), std::string::npos) << run.out << run.err;
}

TEST_F(CreateCommands, SeparateFilesTitleTextByItsFirstNameAndRefuseUnreadablePdfs) {
  write("report.final.txt", "Figures for the quarter\n");
  write("good.pdf", text_document({"kept as it is"}));
  // It has a PDF header but no objects or cross-reference table to read.
  write("old.pdf", "%PDF-1.7\nthe rest was lost\n");
  const auto run = this->run({"run", "doc_create_multiple", "mode=separate", "out_dir=out",
                              R"(paths=["report.final.txt", "good.pdf", "old.pdf"])", "--root", folder_.string()});
  // The command succeeds although one input cannot be used; that failure appears only in its
  // entry.
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const auto result = nlohmann::json::parse(run.out);
  const auto& files = result["files"];
  // Every input has an entry, in the order given, including those that produce no output.
  ASSERT_EQ(files.size(), 3U) << run.out;
  const std::string made = files[0]["output"].get<std::string>();
  EXPECT_TRUE(qpdf_checks(made));
  // The name is cut at its first dot: "report.final.txt" gives "report", not "report.final".
  EXPECT_EQ(pdfinfo_facts(made).title, "report");
  EXPECT_EQ(files[1]["skipped"], "already a PDF") << files[1].dump();
  EXPECT_TRUE(files[2]["error"].get<std::string>().starts_with("couldn't use old.pdf: ")) << files[2].dump();
}

}  // namespace
}  // namespace quirelet::cli
