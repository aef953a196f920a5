/*
 * The page's three parallel arrays grow in step, group by group, while each group's line ids are
 * shifted past those already joined, so equal ids keep meaning one line across the page.
 */
#include "page_text_join.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "float_order.hpp"

namespace quirelet::render {

namespace {

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) noexcept {
  const std::uint32_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

}  // namespace

float direction_group_key(std::span<const TextChar> glyphs) noexcept {
  float key = std::numeric_limits<float>::infinity();
  for (const TextChar& glyph : glyphs) {
    if (!std::isnan(glyph.y0)) key = std::min(key, glyph.y0);
  }
  return key;
}

PageText join_direction_groups(std::vector<DirectionGroup> groups) {
  std::ranges::stable_sort(groups, float_total_less, &DirectionGroup::key);
  PageText page;
  for (DirectionGroup& group : groups) {
    // With ids 0, 1, 2 already joined the base is 3, so the next group's 0, 0, 1 become 3, 3, 4.
    const std::uint32_t base = page.line_ids.empty() ? 0 : saturating_add(page.line_ids.back(), 1);
    for (const std::uint32_t id : group.text.line_ids) page.line_ids.push_back(saturating_add(id, base));
    page.space_before.insert(page.space_before.end(), group.text.space_before.begin(), group.text.space_before.end());
    std::ranges::move(group.text.chars, std::back_inserter(page.chars));
  }
  return page;
}

}  // namespace quirelet::render
