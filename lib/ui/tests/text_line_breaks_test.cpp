// Line breaking of interface texts, with every character one unit wide: Japanese and Chinese
// break between characters but never before the marks that cannot start a line nor after
// those that cannot end one; Latin words stay whole.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/line_breaks.hpp"

namespace quirelet::ui {
namespace {

float characters_wide(std::string_view text) {
  float count = 0;
  base::for_each_code_point(text, [&](char32_t) { ++count; });
  return count;
}

struct BreakCase {
  const char* name;
  std::string text;
  float width;
  std::vector<std::string> lines;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, BreakWhereTheRulesAllow) {
  const BreakCase& c = GetParam();
  const std::vector<std::string_view> got = wrap_lines(c.text, c.width, characters_wide);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaks,
    ::testing::Values(BreakCase{"fits", "PDF を開く", 10, {"PDF を開く"}},
                      // The Latin word keeps the Japanese that follows it on its line rather than standing
                      // alone: the run breaks between its characters.
                      BreakCase{"latin beside japanese",
                                "この PDF ファイルを開いて編集します",
                                10,
                                {"この PDF ファイ", "ルを開いて編集します"}},
                      BreakCase{"no small kana first", "保存した PDF ファイル", 10, {"保存した PDF", "ファイル"}},
                      BreakCase{"no long vowel mark first", "ページのサイズ", 2, {"ペー", "ジの", "サイ", "ズ"}},
                      BreakCase{"no closing mark first", "「保存」。次へ", 3, {"「保", "存」。", "次へ"}},
                      BreakCase{"no opening mark last", "ab「保存」", 3, {"ab", "「保", "存」"}},
                      BreakCase{"latin words whole", "Save as a copy", 8, {"Save as", "a copy"}},
                      BreakCase{"a word longer than the line is cut", "abcdefgh", 3, {"abc", "def", "gh"}},
                      BreakCase{"line feeds", "一行\n二行目です", 4, {"一行", "二行目で", "す"}},
                      BreakCase{"empty", "", 5, {""}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(UnspacedScript, IsFoundInJapaneseAndChineseOnly) {
  EXPECT_TRUE(has_unspaced_script("PDF を開く"));
  EXPECT_TRUE(has_unspaced_script("简体中文"));
  EXPECT_FALSE(has_unspaced_script("Datumsangaben für Ausfüllen"));
  EXPECT_FALSE(has_unspaced_script("Русский"));
}

}  // namespace
}  // namespace quirelet::ui
