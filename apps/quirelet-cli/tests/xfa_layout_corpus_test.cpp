// The dynamic XFA forms of the corpus: `info` and `doc_info` report the same layout, and the
// layout's page count is the number of pages the opened document has.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using XfaLayoutCorpus = ProgramFolder;

TEST_F(XfaLayoutCorpus, InfoAndDocInfoReportTheLayoutOfEveryDynamicForm) {
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus || !fs::is_directory(*corpus / "xfa")) GTEST_SKIP() << "the corpus is not available";
  // The script names in.pdf, and each form is copied over that file in turn, so one script serves
  // the whole corpus.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
      {"tool": "doc_info", "args": {"doc": 1}}])");
  // Counts the forms that really had a layout to compare. Without the check at the end, the test
  // would pass even if every file were skipped.
  std::size_t laid_out = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(*corpus / "xfa")) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    // Overwriting is needed from the second form on, since in.pdf is left from the one before.
    fs::copy_file(entry.path(), folder_ / "in.pdf", fs::copy_options::overwrite_existing);
    const auto info = run({"info", path("in.pdf")});
    // Files that `info` cannot report on are passed over; this test is only about layouts.
    if (info.exit_code != 0) continue;
    const Json summary = Json::parse(info.out);
    if (summary["xfa"] != "dynamic") {
      EXPECT_EQ(summary["xfa_layout"], nullptr);
      continue;
    }
    const auto tools = run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(tools.exit_code, 0) << tools.err;
    const auto steps = printed_steps(tools.out);
    ASSERT_EQ(steps.size(), 2u) << tools.out;
    // The second printed step is doc_info; the first is the result of doc_open.
    const Json& report = steps[1];
    EXPECT_EQ(report["xfa_layout"], summary["xfa_layout"]);
    // Both commands agree here that there is no layout, so there is no page count to compare and
    // the form is not counted.
    if (summary["xfa_layout"].is_null()) continue;
    EXPECT_EQ(report["pages"].size(), summary["xfa_layout"]["pages"].get<std::size_t>());
    EXPECT_GE(summary["xfa_layout"]["pages"].get<std::size_t>(), 1u);
    ++laid_out;
  }
  EXPECT_GT(laid_out, 0u);
}

}  // namespace
}  // namespace quirelet::cli
