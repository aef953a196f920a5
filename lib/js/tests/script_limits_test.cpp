// Runaway scripts end with their limit's message under small limits, and the worker ends.
#include <gtest/gtest.h>

#include <chrono>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::js {
namespace {

// Runs one source under the console event with the given limits. The arguments between them stay
// empty, among them the list of document scripts, so a case depends on nothing but its own source
// and limits.
ScriptOutcome run(std::string_view source, const ScriptLimits& limits) {
  return start_script_engine(source, console_event(), {}, {}, {}, limits);
}

// One runaway script and the limit expected to end it. In each case the limit under test is small
// enough to be hit first, while the others are loose enough not to interfere.
struct LimitCase {
  // Also becomes the test's name in the suite below, so two labels must still differ once their
  // punctuation and spaces have turned into underscores.
  const char* label;
  const char* source;
  // Filled by position: loop iterations, call depth, milliseconds, bytes of memory. For example
  // {1000, 64, 10'000, 64 << 20} allows 1000 iterations, 64 nested calls, ten seconds and 64 MiB.
  ScriptLimits limits;
  // Compared as a whole, so the figure in the text has to agree with the limits beside it: 4 << 20
  // bytes is reported as 4096 KiB, and a time limit of 300 as 300 ms.
  const char* error;
};

class ScriptLimitTest : public ::testing::TestWithParam<LimitCase> {};

// Checks more than the message: a stopped script must also hand back no result and leave rc true,
// so that a runaway script does not count as one that turned the event down.
TEST_P(ScriptLimitTest, StopsWithItsMessage) {
  const LimitCase& c = GetParam();
  // A steady clock, because a change of the system time during the run must not disturb the
  // measured span.
  const auto started = std::chrono::steady_clock::now();
  const ScriptOutcome outcome = run(c.source, c.limits);
  const auto took = std::chrono::steady_clock::now() - started;
  // Has to be an ASSERT, since the next line dereferences the optional and an empty one would be
  // undefined behaviour.
  ASSERT_TRUE(outcome.error.has_value()) << c.label;
  EXPECT_EQ(*outcome.error, c.error) << c.label;
  EXPECT_TRUE(outcome.rc);
  EXPECT_FALSE(outcome.result.has_value());
  // Twice the ten seconds that the loosest time limit here allows. The margin leaves room for slow
  // machines, while a worker that outlives its limits still shows up as a failure.
  EXPECT_LT(took, std::chrono::seconds(20)) << c.label;
}

// An iteration limit no case can reach in the time it has, used where depth, time or memory must
// be what stops the script.
constexpr std::uint64_t kMany = 1'000'000'000'000;

// Several cases pin down how the limits are counted. Catching the error does not help: the loop
// that tries again, and even the script that would finish with 'done', still end with the limit's
// message. In that last one, 100 alerts of 65536 characters come to 6400 KiB against 4096 KiB.
// Tail calls and calls made through forEach count towards the depth. Work inside natives counts as
// iterations: the nested arrays take the script only 4 + 240 iterations to build, but hold 60 * 60
// * 60 * 60 = 12,960,000 leaves for the native to walk, far over 2000.
INSTANTIATE_TEST_SUITE_P(Limits, ScriptLimitTest,
                         ::testing::Values(LimitCase{"while",
                                                     "while (true) {}",
                                                     {1000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 1000 loop iterations"},
                                           LimitCase{"for",
                                                     "for (;;) { var x = 1; }",
                                                     {1000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 1000 loop iterations"},
                                           LimitCase{"do-while",
                                                     "var i = 0; do { i++; } while (true);",
                                                     {500, 64, 10'000, 64 << 20},
                                                     "the script ran more than 500 loop iterations"},
                                           LimitCase{"caught and looped again",
                                                     "for (;;) { try { while (true) {} } catch (e) {} }",
                                                     {1000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 1000 loop iterations"},
                                           LimitCase{"for-in over a growing object",
                                                     "var o = {a: 1}; var n = 0; for (;;) { for (var k in o) n++; }",
                                                     {2000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 2000 loop iterations"},
                                           LimitCase{"recursion",
                                                     "function f(n) { return f(n + 1) + 1; } f(0);",
                                                     {kMany, 64, 10'000, 64 << 20},
                                                     "the script nested calls more than 64 deep"},
                                           LimitCase{"tail recursion",
                                                     "function f(n) { return f(n + 1); } f(0);",
                                                     {kMany, 32, 10'000, 64 << 20},
                                                     "the script nested calls more than 32 deep"},
                                           LimitCase{"recursion through a native",
                                                     "function f() { [1].forEach(f); } f();",
                                                     {kMany, 64, 10'000, 64 << 20},
                                                     "the script nested calls more than 64 deep"},
                                           LimitCase{"never returns",
                                                     "while (true) {}",
                                                     {kMany, 64, 300, 64 << 20},
                                                     "the script ran longer than 300 ms and was stopped"},
                                           LimitCase{"allocates without end",
                                                     "var a = []; for (;;) a.push('x' + a.length);",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"},
                                           LimitCase{"doubles a string",
                                                     "var s = 'x'; for (;;) s = s + s;",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"},
                                           LimitCase{"prints without end",
                                                     "var s = 'x'; while (s.length < 65536) s += s;"
                                                     " for (;;) console.println(s);",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"},
                                           LimitCase{"alerts, catching the error",
                                                     "var s = 'x'; while (s.length < 65536) s += s;"
                                                     " for (;;) { try { app.alert(s); } catch (e) {} }",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"},
                                           LimitCase{"alerts, catching the error and finishing",
                                                     "var s = 'x'; while (s.length < 65536) s += s;"
                                                     " for (var i = 0; i < 100; i++) { try { app.alert({cMsg: s}); }"
                                                     " catch (e) {} } 'done'",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"},
                                           LimitCase{"a native reads a long empty array",
                                                     "var a = []; a.length = 10000000; this.resetForm(a);",
                                                     {1000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 1000 loop iterations"},
                                           LimitCase{"a native walks arrays of arrays",
                                                     "var a = 'x'; for (var d = 0; d < 4; d++) { var b = [];"
                                                     " for (var i = 0; i < 60; i++) b[i] = a; a = b; }"
                                                     " AFSimple_Calculate('SUM', a);",
                                                     {2000, 64, 10'000, 64 << 20},
                                                     "the script ran more than 2000 loop iterations"},
                                           LimitCase{"asks to open addresses without end",
                                                     "var s = 'x'; while (s.length < 65536) s += s;"
                                                     " for (;;) app.launchURL(s);",
                                                     {kMany, 64, 10'000, 4 << 20},
                                                     "the script used more than 4096 KiB of memory"}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in the name
                           // of a parameterised test and requires the names to be unique, so
                           // "do-while" becomes "do_while".
                           std::string name;
                           // The cast to unsigned char below matters because std::isalnum is
                           // undefined for negative values, which a plain char can hold.
                           for (const char c : std::string(info.param.label))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The counterpart to the cases above, just inside the limits: 999 iterations of 1000, and f(50)
// down to f(0), which is 51 nested calls of 64. The result is the value of the last expression as
// text, here 0 + 1 + ... + 998 = 998 * 999 / 2 = 498501. The parameterised tests register as
// Limits/ScriptLimitTest, so these plain tests form a suite of their own.
TEST(ScriptLimitTest, ScriptsWithinTheLimitsFinish) {
  const ScriptOutcome outcome =
      run("var n = 0; for (var i = 0; i < 999; i++) n += i; function f(k) { return k ? f(k - 1) : 0; } f(50); n",
          {1000, 64, 10'000, 64 << 20});
  ASSERT_FALSE(outcome.error.has_value()) << *outcome.error;
  EXPECT_EQ(outcome.result, "498501");
}

// Printed lines and alerts leave the script's own heap, yet they must count towards the same
// budget. Each round hands out two strings of 65536 characters, 128 KiB together, so 32 rounds
// would already fill the 4 MiB.
TEST(ScriptLimitTest, WhatAScriptHandsOutStaysWithinItsMemoryBudget) {
  const ScriptOutcome outcome =
      run("var s = 'x'; while (s.length < 65536) s += s; for (;;) { console.println(s); app.alert(s); }",
          {kMany, 64, 10'000, 4 << 20});
  ASSERT_TRUE(outcome.error.has_value());
  // Adds up the text of both outputs, because they share one budget; checking each alone would let
  // the two together reach twice the limit.
  std::size_t held = 0;
  for (const std::string& line : outcome.console_lines) held += line.size();
  for (const std::string& alert : outcome.alerts) held += alert.size();
  // What was handed out before the stop is still returned with the error; without this check an
  // outcome that lost all its output would pass the upper bound.
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, std::size_t{4} << 20);
}

// The first run uses up its 100 iterations and is stopped. Were the count, or the mark that a
// limit was hit, kept between runs, the second would fail although its 50 iterations are within
// the limit.
TEST(ScriptLimitTest, OneRunsLimitsDoNotCarryOver) {
  (void)run("while (true) {}", {100, 64, 10'000, 64 << 20});
  const ScriptOutcome outcome = run("for (var i = 0; i < 50; i++) {} 'done'", {100, 64, 10'000, 64 << 20});
  EXPECT_EQ(outcome.result, "done");
}

// Uses typeof because it gives "undefined" for an undeclared name where a plain read would throw.
// Duktape.modSearch differs from the rest: it reads a property, so the Duktape object itself has
// to exist for the expression to succeed.
TEST(ScriptLimitTest, NoFileNetworkOrProcessAccess) {
  // The engine is built without any such binding; the only globals are the host's own.
  const ScriptOutcome outcome =
      run("[typeof require, typeof process, typeof XMLHttpRequest, typeof fetch, typeof Duktape.modSearch,"
          " typeof File, typeof os].join(',')",
          {});
  EXPECT_EQ(outcome.result, "undefined,undefined,undefined,undefined,undefined,undefined,undefined");
}

}  // namespace
}  // namespace quirelet::js
