/*
 * Checks the test a script's source must pass before it runs: a limit on its size, and limits on
 * how deeply brackets, prefix operators and question marks may pile up. The cases call
 * check_script_source directly and compare the refusal, if there is one, word for word. Many come
 * in pairs around a limit, one at it and one just over. The last test goes through
 * start_script_engine instead, to show that a refusal also stops a whole run.
 */
#include <gtest/gtest.h>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::js {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

struct CheckCase {
  std::string label;
  std::string source;
  // Empty when the source is accepted.
  std::optional<std::string> refusal;
};

class SourceCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SourceCheckTest, RefusesWhatNestsTooDeeply) {
  EXPECT_EQ(check_script_source(GetParam().source), GetParam().refusal) << GetParam().label;
}

const std::string kDeep = "the script is nested too deeply to run safely";

// The sizes in the message are whole KiB rounded down, so 262,145 bytes reads as 256 KiB against a
// limit of 256 KiB. Brackets of all kinds share one count: 21 * 3 + 2 = 65. Spaces and comments do
// not break a run of prefix operators: 32 + 33 = 65.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceCheckTest,
    ::testing::Values(
        CheckCase{"exact size", std::string(262'144, ' '), std::nullopt},
        CheckCase{"one byte over", std::string(262'145, ' '), "the script is too long (256 KiB; the limit is 256 KiB)"},
        CheckCase{"a mebibyte", std::string(1'048'576, ' '), "the script is too long (1024 KiB; the limit is 256 KiB)"},
        CheckCase{"64 parentheses", repeated("(", 64), std::nullopt},
        CheckCase{"65 mixed brackets", repeated("([{", 21) + "([", kDeep},
        CheckCase{"closing below zero", repeated(")", 100) + repeated("(", 64), std::nullopt},
        CheckCase{"64 prefix operators", repeated("!+ -~", 16), std::nullopt},
        CheckCase{"65 with comments between", repeated("! /* x */", 32) + repeated("+ // y\n", 33), kDeep},
        CheckCase{"operands reset the run", repeated("a+b", 1000), std::nullopt},
        CheckCase{"4096 question marks", repeated("a?", 4096), std::nullopt},
        CheckCase{"4097 question marks", repeated("?", 4097), kDeep},
        CheckCase{"brackets in strings and comments",
                  "'" + repeated("(", 100) + "' \"" + repeated("[", 100) + "\" /* " + repeated("{", 100) + " */ // " +
                      repeated("(", 100),
                  std::nullopt},
        CheckCase{"unterminated string ends at the line", "'abc\n" + repeated("(", 65), kDeep},
        CheckCase{"escaped quote", "'a\\'" + repeated("(", 65) + "'", std::nullopt},
        CheckCase{"unclosed block comment", "/* " + repeated("(", 65), std::nullopt}),
    [](const auto& info) {
      std::string name;
      for (const char c : info.param.label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The document script is refused, so the event's own script must not run either: no alert appears,
// and the field keeps the value "v" it came with.
TEST(SourceCheckTest, ARefusedDocumentScriptStopsTheRun) {
  const std::vector<std::string> scripts{std::string(65, '(')};
  const ScriptOutcome outcome =
      start_script_engine("app.alert('x')", new_field_event("Calculate", "f", "v"), {}, {}, scripts, {});
  EXPECT_EQ(outcome.error, kDeep);
  EXPECT_EQ(outcome.value, "v");
  EXPECT_TRUE(outcome.alerts.empty());
  EXPECT_TRUE(outcome.rc);
}

}  // namespace
}  // namespace quirelet::js
