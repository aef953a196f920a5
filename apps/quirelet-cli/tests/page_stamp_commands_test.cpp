// The page-stamp tools on the real program: headers and footers with page, date and Bates
// numbers that pdftotext reads back, and every kind of stamp removed again as one unit, leaving
// the page content as it was.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/cos/document.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using PageStampCommands = ProgramFolder;

// Binary mode keeps the bytes as stored. A file that can't be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The decoded content of every page, its streams joined in /Contents order.
std::vector<std::string> page_contents(const std::string& path) {
  // Each direct kid of the root /Pages node is taken as a page, so this suits files with a flat
  // page tree and doesn't descend into nested nodes.
  const std::string bytes = read_file(path);
  auto doc = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), std::nullopt,
                                cos::kMaxDocumentDecodeLimit);
  // A function that returns a value can't use ASSERT, so a failed load is recorded here and an
  // empty list returned before `doc` is used.
  EXPECT_TRUE(doc.has_value());
  std::vector<std::string> pages;
  if (!doc) return pages;
  const cos::ObjectRef tree =
      doc->get_object(doc->get_object(doc->root_id()->number)->as_dictionary()->get_reference("Pages")->number);
  for (const cos::CosObject& kid : *tree->as_dictionary()->get("Kids")->as_array()) {
    const cos::ObjectRef page = doc->resolve(kid);
    const cos::ObjectRef contents = doc->resolve(*page->as_dictionary()->get("Contents"));
    // /Contents may be one stream or an array of them. A single one is wrapped in an array of one,
    // so the loop below serves both. As the decoded parts are joined, two files compare equal even
    // when the same content is divided into streams differently.
    cos::CosArray entries =
        contents->as_array() ? *contents->as_array() : cos::CosArray{*page->as_dictionary()->get("Contents")};
    std::string text;
    for (const cos::CosObject& entry : entries) {
      const auto decoded = doc->resolve(entry)->as_stream()->decode(1 << 30);
      // A stream that fails to decode adds nothing to the text, so it shows up as a difference in
      // the caller's comparison.
      if (decoded) text.append(decoded->begin(), decoded->end());
    }
    pages.push_back(text);
  }
  return pages;
}

TEST_F(PageStampCommands, HeadersAndFootersShowPageDateAndBatesNumbers) {
  write("in.pdf", text_document({"Alpha", "Beta", "Gamma"}));
  // Step 1 opens the file as document 1, the number the later steps pass as "doc". Relative paths
  // in the steps are taken from the folder given as --root.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_header_footer", "args": {"doc": 1, "pages": [2, 3], "footer_center": "Page <<1>> of <<n>>",
      "header_right": "<<yyyy-mm-dd>>", "footer_right": "<<Bates Number#6#1000#ABC-#>>", "start_number": 4}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  // The local `run` hides the fixture's method of the same name, even inside its own initializer,
  // so the call needs `this->`.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  const auto pages = pdftotext_pages(path("out.pdf"));
  ASSERT_EQ(pages.size(), 3u);
  // Page 1 isn't in "pages", so its text has to be exactly what it was.
  EXPECT_EQ(pages[0], "Alpha");
  for (int k = 0; k < 2; ++k) {
    const std::string& page = pages[1 + static_cast<std::size_t>(k)];
    // start_number 4 belongs to the first stamped page, not to page 1 of the file: page 2 shows
    // "Page 4 of 3" and page 3 "Page 5 of 3". The total stays the document's page count, even when
    // the number exceeds it.
    EXPECT_NE(page.find("Page " + std::to_string(4 + k) + " of 3"), std::string::npos) << page;
    // The Bates number has its own start, 1000, padded to six digits after the prefix and
    // unaffected by start_number: "ABC-001000" on page 2, then "ABC-001001" on page 3.
    EXPECT_NE(page.find("ABC-00100" + std::to_string(k)), std::string::npos) << page;
    EXPECT_NE(page.find(quirelet::testing::fixed_now_in("%Y-%m-%d")), std::string::npos) << page;
  }
}

TEST_F(PageStampCommands, EveryKindIsUpdatedAndRemovedAsOneUnit) {
  write("in.pdf", text_document({"Alpha", "Beta"}));
  // The order of steps matters. FINAL comes after the footer and must replace DRAFT without
  // touching the other kinds, and stamped.pdf is saved before the removals, so one run yields both
  // states of the same document.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_background", "args": {"doc": 1, "color": "#FFF0C0"}},
    {"tool": "doc_watermark", "args": {"doc": 1, "text": "DRAFT"}},
    {"tool": "doc_header_footer", "args": {"doc": 1, "footer_center": "<<1>>"}},
    {"tool": "doc_watermark", "args": {"doc": 1, "text": "FINAL", "replace": true, "behind": true}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "stamped.pdf"}},
    {"tool": "doc_remove_marks", "args": {"doc": 1, "kind": "header_footer"}},
    {"tool": "doc_remove_marks", "args": {"doc": 1, "kind": "watermark"}},
    {"tool": "doc_remove_marks", "args": {"doc": 1, "kind": "background"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "clean.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(qpdf_checks(path("stamped.pdf")));
  EXPECT_TRUE(qpdf_checks(path("clean.pdf")));
  const auto stamped = page_contents(path("stamped.pdf"));
  ASSERT_EQ(stamped.size(), 2u);
  // The second page is examined, which also shows that the stamps reach beyond the first. The new
  // watermark must be there, the old one gone and the background still in place.
  EXPECT_NE(stamped[1].find("(FINAL) Tj"), std::string::npos) << stamped[1];
  EXPECT_EQ(stamped[1].find("(DRAFT) Tj"), std::string::npos) << stamped[1];
  EXPECT_NE(stamped[1].find("/Subtype /Background"), std::string::npos) << stamped[1];
  // The footer "<<1>>" becomes the page number, so the text of page 2 ends in 2.
  EXPECT_EQ(pdftotext_pages(path("stamped.pdf"))[1].back(), '2');
  // Once the three kinds are removed, the decoded content must equal the input's byte for byte; a
  // leftover operator or even a space would fail here.
  EXPECT_EQ(page_contents(path("clean.pdf")), page_contents(path("in.pdf")));
}

TEST_F(PageStampCommands, RefusalsEndWithStatusOne) {
  write("in.pdf", text_document({"Alpha"}));
  // The prefix opens the JSON array and each entry below closes it, so the tool under test is step
  // 2 in the messages.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  // Each entry breaks one rule: an absent text and a blank one get different messages, margins
  // come as four numbers, kinds are matched by case, and a number isn't accepted where a string or
  // a boolean belongs. Removing a kind that isn't on the page is an error too, not a silent
  // success.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "doc_watermark", "args": {"doc": 1}}])", "step 2 (doc_watermark): missing argument text"},
      {R"({"tool": "doc_watermark", "args": {"doc": 1, "text": " "}}])",
       "step 2 (doc_watermark): type the watermark text first"},
      {R"({"tool": "doc_header_footer", "args": {"doc": 1, "header_left": "A", "margins": [10, 20, 30]}}])",
       "step 2 (doc_header_footer): margins must be 4 numbers"},
      {R"({"tool": "doc_header_footer", "args": {"doc": 1}}])",
       "step 2 (doc_header_footer): type the header or footer text first"},
      {R"({"tool": "doc_header_footer", "args": {"doc": 1, "header_left": 5}}])",
       "step 2 (doc_header_footer): header_left must be a string"},
      {R"({"tool": "doc_remove_marks", "args": {"doc": 1, "kind": "Watermark"}}])",
       "step 2 (doc_remove_marks): unknown kind Watermark"},
      {R"({"tool": "doc_remove_marks", "args": {"doc": 1, "kind": "background"}}])",
       "step 2 (doc_remove_marks): there is nothing to remove"},
      {R"({"tool": "doc_background", "args": {"doc": 1, "replace": 1}}])",
       "step 2 (doc_background): replace must be true or false"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The whole error output is compared, so any extra line would fail the case.
    EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(message) + "\n");
  }
}

TEST_F(PageStampCommands, APageOfAPdfFileServesAsTheWatermarkPicture) {
  write("in.pdf", text_document({"Alpha"}));
  write("logo.pdf", text_document({"LOGO"}));
  // Rotation 0 keeps the drawn page upright, so pdftotext can read its word as ordinary text.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_watermark", "args": {"doc": 1, "file": "logo.pdf", "scale": 1, "rotation": 0, "opacity": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  const auto pages = pdftotext_pages(path("out.pdf"));
  // The logo page is drawn onto the existing page, so the count stays at one.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("LOGO"), std::string::npos) << pages[0];
}

TEST_F(PageStampCommands, AnImageFileServesAsTheBackgroundPicture) {
  if (!std::filesystem::exists("/usr/bin/cjpeg") || !std::filesystem::exists("/usr/bin/pdfimages")) {
    GTEST_SKIP() << "cjpeg or pdfimages is not installed";
  }
  write("in.pdf", text_document({"Alpha", "Beta"}));
  const std::string jpeg = make_jpeg(folder_, "paper.jpg");
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_background", "args": {"doc": 1, "file": "paper.jpg"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(qpdf_checks(path("out.pdf")));
  // One stored picture drawn on both pages, its data the JPEG file itself; the text stays.
  const auto images = quirelet::testing::run_program({"/usr/bin/pdfimages", "-all", path("out.pdf"), path("img")});
  ASSERT_EQ(images.exit_code, 0);
  EXPECT_EQ(quirelet::testing::read_file(path("img-000.jpg")), quirelet::testing::read_file(jpeg));
  EXPECT_EQ(quirelet::testing::read_file(path("img-001.jpg")), quirelet::testing::read_file(jpeg));
  const auto pages = pdftotext_pages(path("out.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[1].find("Beta"), std::string::npos) << pages[1];
}

TEST_F(PageStampCommands, AnImageFileThatCannotBeReadIsRefusedByName) {
  write("in.pdf", text_document({"Alpha"}));
  // The bytes start with the PNG signature, but plain text follows where the first chunk belongs.
  write("broken.png", "\x89PNG\r\n\x1a\nnot really");
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_watermark", "args": {"doc": 1, "file": "broken.png"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(run.exit_code, 1);
  // Only the start of the message is fixed: the step, the tool and the file name as given in the
  // script. The reason after the colon may vary.
  EXPECT_TRUE(run.err.starts_with("Vellumor-cli: step 2 (doc_watermark): couldn't use broken.png: ")) << run.err;
}

}  // namespace
}  // namespace quirelet::cli
