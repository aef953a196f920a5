/*
 * Lays out each non-empty direction list as if its text ran rightward, then merges the results
 * into one page text. Every list is turned upright, split into lines and blocks by
 * layout_text_lines, and turned back with the same page size, so the final boxes are in display
 * space again.
 */
#include <utility>

#include "page_text_join.hpp"
#include "quirelet/render/text_layout.hpp"

namespace quirelet::render {

// Edges swap roles where an axis flips, keeping x0 <= x1. Downward with w = 600: x 100..110, y
// 50..58 becomes x 50..58, y 490..500.
void turn_upright(std::vector<TextChar>& chars, TextDirection direction, float w, float h) noexcept {
  for (TextChar& c : chars) {
    // Copied first, since the assignments below overwrite edges that later ones still read.
    const float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    switch (direction) {
      case TextDirection::Rightward: break;
      case TextDirection::Downward: c.x0 = y0, c.y0 = w - x1, c.x1 = y1, c.y1 = w - x0; break;
      case TextDirection::Leftward: c.x0 = w - x1, c.y0 = h - y1, c.x1 = w - x0, c.y1 = h - y0; break;
      case TextDirection::Upward: c.x0 = h - y1, c.y0 = x0, c.x1 = h - y0, c.y1 = x1; break;
      case TextDirection::Mirrored: c.x0 = w - x1, c.x1 = w - x0; break;
    }
  }
}

// Exact inverse of turn_upright up to float rounding; w and h remain the unturned page's sides.
void turn_back(std::vector<TextChar>& chars, TextDirection direction, float w, float h) noexcept {
  for (TextChar& c : chars) {
    const float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    switch (direction) {
      case TextDirection::Rightward: break;
      case TextDirection::Downward: c.x0 = w - y1, c.y0 = x0, c.x1 = w - y0, c.y1 = x1; break;
      case TextDirection::Leftward: c.x0 = w - x1, c.y0 = h - y1, c.x1 = w - x0, c.y1 = h - y0; break;
      case TextDirection::Upward: c.x0 = y0, c.y0 = h - x1, c.x1 = y1, c.y1 = h - x0; break;
      case TextDirection::Mirrored: c.x0 = w - x1, c.x1 = w - x0; break;
    }
  }
}

PageText assemble_page_text(DirectionLists lists, float width, float height) {
  std::vector<DirectionGroup> groups;
  for (std::size_t d = 0; d < lists.size(); ++d) {
    if (lists[d].empty()) continue;
    // TextDevice files characters under the direction's enum value, so the index converts straight
    // back.
    const auto direction = static_cast<TextDirection>(d);
    const float key = direction_group_key(lists[d]);  // taken in display space, before turning
    turn_upright(lists[d], direction, width, height);
    PageText text = layout_text_lines(std::move(lists[d]));
    turn_back(text.chars, direction, width, height);
    groups.push_back(DirectionGroup{key, std::move(text)});
  }
  return join_direction_groups(std::move(groups));
}

}  // namespace quirelet::render
