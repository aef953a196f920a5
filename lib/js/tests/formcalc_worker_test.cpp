// The FormCalc worker as the engine calls it: a real thread, the size check, the time limit and
// the result record.
#include "quirelet/js/formcalc_worker.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "formcalc_fixture.hpp"

namespace quirelet::js {
namespace {

using namespace std::chrono_literals;

XfaScriptResult run(std::string_view source, std::chrono::nanoseconds limit = 3s, std::uint64_t loops = 1'000'000) {
  const XfaEventTexts event{"click", "form1[0].page1[0].a[0]", "new", ""};
  return run_formcalc_worker(source, event, XfaPageInfo{"", 0, 1}, testing::sample_tree(), loops, 256, limit);
}

TEST(FormCalcWorker, ReturnsTheFinalValueAndEffects) {
  const XfaScriptResult result = run("total = b * 2\ntotal");
  EXPECT_FALSE(result.error) << *result.error;
  EXPECT_EQ(result.value_text, "25");
  EXPECT_EQ(result.value_truth, true);
  ASSERT_EQ(result.effects.size(), 1u);
  EXPECT_EQ(result.effects[0], (XfaScriptEffect{XfaEffectKind::SetValue, "form1[0].page1[0].total[0]", "25", {}}));
  EXPECT_FALSE(result.timed_out);
}

TEST(FormCalcWorker, NullFinalValueAndFailures) {
  const XfaScriptResult null_result = run("null");
  EXPECT_EQ(null_result.value_text, "");
  EXPECT_FALSE(null_result.value_truth);

  const XfaScriptResult failed = run("a = 1\nb = 1 / 0\na = 2");
  EXPECT_EQ(failed.error, "division by zero");
  EXPECT_FALSE(failed.value_text);
  EXPECT_FALSE(failed.value_truth);
  ASSERT_EQ(failed.effects.size(), 1u);  // what came before the failure stays
  EXPECT_EQ(failed.effects[0].text, "1");

  EXPECT_EQ(run("if x then").error, "line 1: expected endif");
}

TEST(FormCalcWorker, ChecksTheSize) {
  std::string fits(kMaxXfaScriptBytes, ' ');
  fits.replace(0, 1, "1");
  EXPECT_EQ(run(fits).value_text, "1");
  const XfaScriptResult over = run(std::string(kMaxXfaScriptBytes + 1, ' '));
  EXPECT_EQ(over.error, "the script is too long (256 KiB; the limit is 256 KiB)");
  EXPECT_TRUE(over.effects.empty());
}

TEST(FormCalcWorker, AnEndlessLoopEndsAtTheTimeLimit) {
  // A millisecond is far too short for the run to reach its step limit on any machine, so it
  // ends by time: the caller abandons it, or, when the caller was not scheduled in time, the run
  // stops itself at the same deadline first.
  const XfaScriptResult result = run("a = 1 while 1 do endwhile", 1ms, 100'000'000);
  ASSERT_TRUE(result.error);
  if (result.timed_out) {
    EXPECT_EQ(result.error, "the script ran longer than 0.0 s and was abandoned");
    EXPECT_TRUE(result.effects.empty());
  } else {
    // A run that stopped itself keeps what it recorded before.
    EXPECT_EQ(result.error, "the script ran too long");
  }
}

TEST(FormCalcWorker, CutsALongResult) {
  auto script_for = [](int extra) { return "var s = \"" + std::string(65536 + extra, 'q') + "\" s"; };
  const XfaScriptResult exact = run(script_for(0));
  EXPECT_EQ(exact.value_text->size(), 65536u);
  EXPECT_TRUE(exact.notes.empty());
  const XfaScriptResult longer = run(script_for(1));
  EXPECT_EQ(longer.value_text->size(), 65536u);
  EXPECT_EQ(longer.notes, std::vector<std::string>{"the script's result was longer than 65536 characters; it was cut"});
}

TEST(FormCalcWorker, LimitNotesPrecedeTheCutNote) {
  std::vector<xfa::ScriptNode> fields;
  for (int i = 0; i < 10003; ++i) fields.push_back(testing::field("f", "root[0].f[" + std::to_string(i) + "]"));
  const std::string source = "foreach v in ($form..f[*]) do v.rawValue = 1 endfor\n\"" + std::string(65537, 'q') + "\"";
  const XfaScriptResult result =
      run_formcalc_worker(source, {"change", "", "", ""}, {}, testing::subform("root", "root[0]", std::move(fields)),
                          1'000'000, 64, std::chrono::seconds(30));
  ASSERT_FALSE(result.error) << *result.error;
  EXPECT_EQ(result.effects.size(), 10000u);
  EXPECT_EQ(result.notes,
            (std::vector<std::string>{"the script made more than 10000 changes; 3 more were left out",
                                      "the script's result was longer than 65536 characters; it was cut"}));
}

}  // namespace
}  // namespace quirelet::js
