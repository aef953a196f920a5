#pragma once
// Page text layout: glyph boxes of one direction, in content order and turned upright so that
// the text advances to the right, become lines in reading order with word-space flags; and the
// assembly that turns the four direction lists of a page upright, lays each out and joins them.
#include <cstdint>
#include <vector>

#include "quirelet/render/page_text.hpp"
#include "quirelet/render/text_device.hpp"

namespace quirelet::render {

// Removes doubled glyphs (fake bold, fill-and-stroke text), builds lines and blocks, orders the
// blocks for columns, reverses right-to-left runs and sets the space flags from the gaps.
// Line ids of the result start at 0.
[[nodiscard]] PageText layout_text_lines(std::vector<TextChar> glyphs);

// Turns the boxes of direction `direction` upright in place (display width W, height H).
void turn_upright(std::vector<TextChar>& chars, TextDirection direction, float width, float height) noexcept;
// The inverse of turn_upright.
void turn_back(std::vector<TextChar>& chars, TextDirection direction, float width, float height) noexcept;

// The PageText of a page from the four direction lists of its TextDevice and the display size
// of the page (after rotation): each non-empty direction turned upright, laid out, turned back,
// the groups ordered by their topmost character and joined with line ids following on.
[[nodiscard]] PageText assemble_page_text(DirectionLists lists, float width, float height);

}  // namespace quirelet::render
