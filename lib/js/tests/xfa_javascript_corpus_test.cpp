// The JavaScript event scripts of the corpus's XFA forms, each run through the worker over its
// form's script node tree: every run ends with a result, and the count of clean runs is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "quirelet/js/xfa_javascript.hpp"
#include "xfa_corpus_fixture.hpp"

namespace quirelet::js {
namespace {

TEST(XfaJavaScriptCorpus, EventScriptsRunThroughTheWorker) {
  QUIRELET_REQUIRE_CORPUS();
  ASSERT_FALSE(testing::xfa_corpus_files().empty());
  constexpr std::size_t kMaxRuns = 400;  // each run has its own thread and engine context
  std::size_t scripts = 0, ran = 0, clean = 0, with_effects = 0;
  testing::for_each_xfa_corpus_tree([&](const std::string& file, const xfa::ScriptNodeTree& tree) {
    SCOPED_TRACE(file);
    for (const xfa::XfaScriptEntry& entry : tree.scripts) {
      if (entry.is_formcalc) continue;
      ++scripts;
      if (ran >= kMaxRuns) continue;
      SCOPED_TRACE(entry.som_path + " " + entry.activity);
      // The engine's limits for the event, with a time limit long enough for a slow machine:
      // what is tested is that every run ends by itself.
      const bool interactive = entry.activity == "exit" || entry.activity == "change" || entry.activity == "click" ||
                               entry.activity == "enter";
      const XfaScriptResult result = run_xfa_javascript_worker(entry.code, {entry.activity, entry.som_path, "", ""},
                                                               {"", 0, 1}, tree.root, interactive ? 1'000'000 : 100'000,
                                                               interactive ? 256 : 64, std::chrono::seconds(20));
      ++ran;
      EXPECT_FALSE(result.timed_out);
      if (result.error) {
        EXPECT_FALSE(result.error->empty());
        EXPECT_FALSE(result.value_text);
      } else {
        ++clean;
      }
      if (!result.effects.empty()) ++with_effects;
    }
  });
  std::printf("JavaScript scripts %zu, run %zu, clean %zu, with effects %zu\n", scripts, ran, clean, with_effects);
}

}  // namespace
}  // namespace quirelet::js
