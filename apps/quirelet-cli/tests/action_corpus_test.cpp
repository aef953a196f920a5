// Every built-in action over a folder of corpus copies: one record per file with one log line
// per step, and every written file passes qpdf's check.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ActionCorpus = ProgramFolder;

const char* const kFiles[] = {"text/deb-tl-lang-arabic_fontchart_farsi.pdf", "text/deb-tl-lang-korean_cjk-ko-doc.pdf",
                              "text/deb-tl-lang-arabic_test_beamer.pdf"};

TEST_F(ActionCorpus, EachBuiltInActionOverCopies) {
  // This has to come before the next line, which dereferences the corpus folder without testing
  // it.
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  fs::create_directories(folder_ / "in");
  Json paths = Json::array();
  for (const char* name : kFiles) {
    // A corpus that lacks some of these files still gives a useful run; the assertion after the
    // loop only demands that at least one was found.
    if (!fs::exists(corpus / name)) continue;
    // The program works on copies, and only the file name is kept: "text/x.pdf" becomes
    // "in/x.pdf".
    fs::copy_file(corpus / name, folder_ / "in" / fs::path(name).filename());
    paths.push_back("in/" + fs::path(name).filename().string());
  }
  ASSERT_FALSE(paths.empty());
  // The number is the count of steps in the action, and so the count of log lines expected for
  // each file. The checks below use the same order.
  const std::pair<const char*, std::size_t> actions[] = {{"Prepare for Distribution", 3},
                                                         {"Optimize Scanned Documents", 2},
                                                         {"Add Page Numbers", 1},
                                                         {"Mark as Confidential", 1},
                                                         {"Sanitize Documents", 1}};
  Json script = Json::array();
  for (const auto& [action, steps] : actions) {
    // Braced pairs that start with a string become JSON objects. The output folder is made from
    // the step count and the action's first letter (out-3P, out-2O, out-1A, out-1M, out-1S), which
    // keeps the five apart even though three have one step.
    script.push_back({{"tool", "action_run"},
                      {"args",
                       {{"action", action},
                        {"folder", std::string("out-") + std::to_string(steps) + action[0]},
                        {"paths", paths}}}});
  }
  const auto run = this->run({"run", "--script", write("steps.json", script.dump()), "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> results = printed_steps(run.out);
  ASSERT_EQ(results.size(), std::size(actions));
  for (std::size_t a = 0; a < std::size(actions); ++a) {
    // Adds the action's name to any failure reported inside this pass of the loop.
    SCOPED_TRACE(actions[a].first);
    EXPECT_EQ(results[a].at("action"), actions[a].first);
    const Json& files = results[a].at("files");
    ASSERT_EQ(files.size(), paths.size());
    for (const Json& file : files) {
      // A file that failed has an error in place of a log. Stopping here shows the record itself
      // instead of an exception from the lookup below.
      ASSERT_TRUE(file.contains("log")) << file.dump();
      EXPECT_EQ(file.at("log").size(), actions[a].second) << file.dump();
      const std::string output = file.at("output").get<std::string>();
      EXPECT_EQ(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", output}).exit_code, 0) << output;
    }
  }
  // These indexes follow the table of actions above: 2 is the page numbers, 3 the confidential
  // mark and 1 the scan optimization.
  EXPECT_EQ(results[2].at("files").at(0).at("log"), Json::array({"Add footer"}));
  EXPECT_EQ(results[3].at("files").at(0).at("log"), Json::array({"Add watermark"}));
  EXPECT_EQ(results[1].at("files").at(0).at("log").at(0), "Recognize text: 0 words");
}

}  // namespace
}  // namespace quirelet::cli
