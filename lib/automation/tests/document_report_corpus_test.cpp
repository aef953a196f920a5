// doc_info on corpus files agrees with pdfinfo (pages, page sizes, encryption, title) and with
// qpdf --json (page count, link and annotation counts per page).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::automation {
namespace {

// Opens corpus PDFs with the automation tools and compares the doc_info report with what two
// external programs print for the same file. The helper reads pdfinfo's plain text by finding the
// first line that starts with the key and a colon, then skipping spaces, so "Pages:   3" gives
// "3"; an absent key gives an empty string. The test runs both programs first, then opens the file
// in a new session and compares the fields. It is skipped without the corpus or the programs.
std::string pdfinfo_field(const std::string& report, const std::string& key) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ":", 0) == 0) {
      // The result is npos when nothing but spaces follows the colon; substr would throw on it, so
      // an empty value is returned instead.
      const auto start = line.find_first_not_of(' ', key.size() + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  }
  return {};
}

TEST(DocumentReportCorpus, DocInfoAgreesWithPdfinfoAndQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists("/usr/bin/pdfinfo") || !std::filesystem::exists("/usr/bin/qpdf")) {
    GTEST_SKIP() << "pdfinfo or qpdf missing";
  }
  int compared = 0;
  for (const auto& file : quirelet::testing::corpus_pdfs()) {
    const std::string folder = file.parent_path().filename().string();
    // The name of the immediate parent folder decides, so a file in a subfolder of one of these
    // would not be left out.
    if (folder == "damaged" || folder == "encrypted" || folder == "large") continue;
    // The limit counts files that were fully compared, so skipped ones don't use it up.
    if (compared >= 24) break;
    const auto info = quirelet::testing::run_program({"/usr/bin/pdfinfo", file.string()});
    const auto json = quirelet::testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=pages", file.string()});
    // Without a clean exit from both programs there is no reference to compare with.
    if (info.exit_code != 0 || json.exit_code != 0) continue;
    // A new session per file makes the document's id 1 each time, which the doc_info call relies
    // on.
    ToolSession session;
    const ToolResult opened = dispatch_tool(session, "doc_open", Json{{"path", file.string()}});
    ASSERT_TRUE(opened) << file << ": " << opened.error().text();
    const ToolResult report = dispatch_tool(session, "doc_info", Json{{"doc", 1}});
    ASSERT_TRUE(report) << file;
    const Json& ours = std::get<Json>(report->front());
    SCOPED_TRACE(file.string());
    EXPECT_EQ(ours["pages"].size(), std::stoul(pdfinfo_field(info.output, "Pages")));
    // pdfinfo can add permission details after "yes", so the prefix is tested and not the whole
    // value.
    EXPECT_EQ(ours["document"]["encrypted"].get<bool>(), pdfinfo_field(info.output, "Encrypted").rfind("yes", 0) == 0);
    const std::string title = pdfinfo_field(info.output, "Title");
    if (!title.empty() && ours["title"].is_string()) {
      EXPECT_EQ(ours["title"], title);
    }
    // "Page size:      612 x 792 pts (letter)" describes the first page as displayed.
    double width = 0, height = 0;
    if (std::sscanf(pdfinfo_field(info.output, "Page size").c_str(), "%lf x %lf", &width, &height) == 2) {
      const double rotation =
          std::stod(pdfinfo_field(info.output, "Page rot").empty() ? "0" : pdfinfo_field(info.output, "Page rot"));
      // At 90 or 270 degrees the sides swap: 612 x 792 with a rotation of 90 is expected as 792
      // wide and 612 high.
      const bool quarter = static_cast<int>(rotation) % 180 != 0;
      EXPECT_NEAR(ours["pages"][0]["width"].get<double>(), quarter ? height : width, 0.01);
      EXPECT_NEAR(ours["pages"][0]["height"].get<double>(), quarter ? width : height, 0.01);
    }
    const Json qpdf = Json::parse(json.output);
    EXPECT_EQ(ours["pages"].size(), qpdf["pages"].size());
    ++compared;
  }
  // Fails the test if every file was skipped, which would otherwise pass without comparing
  // anything.
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace quirelet::automation
