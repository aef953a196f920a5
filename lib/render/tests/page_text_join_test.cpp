/*
 * Checks that groups of characters merge into one page text in ascending key order, with line ids
 * renumbered so that lines of different groups stay distinct until the ids run out. The join tests
 * build their groups with lines() and compare the merged characters or ids.
 */
#include "../src/page_text_join.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quirelet::render {
namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Ids pair with letters by position and the counts are not compared, so pass one id per letter.
PageText lines(const std::string& letters, std::vector<std::uint32_t> ids) {
  PageText text;
  for (const char c : letters) text.chars.push_back({std::string(1, c), 0, 0, 1, 1});
  text.line_ids = std::move(ids);
  text.space_before.assign(text.chars.size(), false);
  return text;
}

std::string letters(const PageText& text) {
  std::string out;
  for (const auto& c : text.chars) out += c.text;
  return out;
}

TEST(DirectionGroupKey, IsTheSmallestTopEdgeSkippingNaN) {
  const std::vector<TextChar> glyphs{{"a", 0, 30, 1, 40}, {"b", 0, kNaN, 1, 1}, {"c", 0, 12, 1, 20}};
  EXPECT_EQ(direction_group_key(glyphs), 12.0F);
  // With only NaN edges the key is infinity, which still sorts after finite keys; NaN would have
  // no order.
  const std::vector<TextChar> unknown{{"a", 0, kNaN, 1, 1}};
  EXPECT_EQ(direction_group_key(unknown), std::numeric_limits<float>::infinity());
}

TEST(JoinDirectionGroups, OrdersByKeyAndKeepsLineIdsApart) {
  std::vector<DirectionGroup> groups;
  groups.push_back({50, lines("ab", {0, 1})});
  groups.push_back({10, lines("xy", {0, 0})});
  groups.push_back({50, lines("c", {0})});  // equal key: stays after the earlier group
  groups.push_back({-0.0F, lines("z", {0})});
  // Ids shift past the highest used so far: z keeps 0, "xy" gets 1, "ab" with 0 and 1 becomes 2
  // and 3, "c" becomes 4.
  const PageText page = join_direction_groups(std::move(groups));
  EXPECT_EQ(letters(page), "zxyabc");
  EXPECT_EQ(page.line_ids, (std::vector<std::uint32_t>{0, 1, 1, 2, 3, 4}));
  EXPECT_EQ(page.space_before.size(), page.chars.size());
}

TEST(JoinDirectionGroups, LineIdsSaturateInsteadOfWrapping) {
  std::vector<DirectionGroup> groups;
  // The next group starts at kMax, so b lands on it exactly, while c, one higher, would wrap to 0.
  groups.push_back({0, lines("a", {kMax - 1})});
  groups.push_back({1, lines("bc", {0, 1})});
  groups.push_back({2, lines("d", {5})});
  const PageText page = join_direction_groups(std::move(groups));
  EXPECT_EQ(page.line_ids, (std::vector<std::uint32_t>{kMax - 1, kMax, kMax, kMax}));
}

TEST(JoinDirectionGroups, NoGroupsGiveAnEmptyText) {
  EXPECT_TRUE(join_direction_groups({}).empty());
}

}  // namespace
}  // namespace quirelet::render
