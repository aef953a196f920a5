// Constant string tables packed at compile time read back as the tables they came from.
#include "quirelet/base/packed_strings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace quirelet::base {
namespace {

constexpr std::array<std::string_view, 5> kWords = {"alpha", "", "beta", "g", ""};

struct Named {
  int value;
  std::u32string_view text;
};
constexpr Named kNamed[] = {{1, U"\u00e9t\u00e9"}, {2, U""}, {3, U"\U0001F600"}};

TEST(PackedStrings, ReadBackEveryStringOfTheTable) {
  constexpr auto packed = pack_strings<kWords>();
  static_assert(packed.size() == kWords.size());
  static_assert(packed.chars.size() == 10);  // only the characters, no separators
  for (std::size_t i = 0; i < kWords.size(); ++i) EXPECT_EQ(packed[i], kWords[i]) << i;

  constexpr auto texts = pack_strings<kNamed, &Named::text>();
  static_assert(texts[2] == U"\U0001F600");
  for (std::size_t i = 0; i < std::size(kNamed); ++i) EXPECT_EQ(texts[i], kNamed[i].text) << i;
}

}  // namespace
}  // namespace quirelet::base
