// The name the unsaved-changes question shows: whole up to 80 characters, else its first 59,
// "…" and its last 20, characters counted as Unicode scalar values and not as bytes.
#include "app/unsaved_prompt.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::gui {
namespace {

std::string repeat(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(UnsavedPromptName, LongNamesKeepTheirStartAndTheirEnd) {
  const std::string a80 = repeat("a", 76) + ".pdf";
  const std::string a81 = repeat("a", 59) + repeat("b", 18) + ".pdf";
  const std::string e81 = repeat("\xC3\xA9", 59) + repeat("\xE6\x97\xA5", 18) + ".pdf";
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"", ""},
      {a80, a80},
      {a81, repeat("a", 59) + "\u2026" + repeat("b", 16) + ".pdf"},
      {e81, repeat("\xC3\xA9", 59) + "\u2026" + repeat("\xE6\x97\xA5", 16) + ".pdf"},
      {repeat("x", 200), repeat("x", 59) + "\u2026" + repeat("x", 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(unsaved_prompt_name(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace quirelet::gui
