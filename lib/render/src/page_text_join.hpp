#pragma once
// Joining the separately laid-out writing-direction groups of a page into its one PageText:
// the groups ordered top to bottom by their topmost glyph, line ids following on so that lines
// of different groups never share an id.
#include <span>
#include <vector>

#include "quirelet/render/page_text.hpp"

namespace quirelet::render {

// The laid-out text of one direction group with the key it is ordered by.
struct DirectionGroup {
  float key = 0;
  PageText text;
};

// The smallest top edge y0 of the glyph boxes, NaN values skipped; +infinity when none is a
// number (or there are no glyphs).
[[nodiscard]] float direction_group_key(std::span<const TextChar> glyphs) noexcept;

// The groups stably sorted by key (IEEE total order, ascending) and concatenated. Every line id
// of a group after the first is raised by one more than the last id already joined; the sums
// stop at the largest 32-bit value instead of wrapping.
[[nodiscard]] PageText join_direction_groups(std::vector<DirectionGroup> groups);

}  // namespace quirelet::render
