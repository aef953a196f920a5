#pragma once
// How shown texts build lines, shared by the editor's line analysis and the export's walk: a
// shown text carries a line on when it continues the last one taken on the same baseline, in the
// same text object, font, size, style and colour, close enough after it.
#include <cstddef>

#include "quirelet/content/geometry.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::edit::detail {

// The last shown text taken into a line, which the next one is measured against.
struct LineTail {
  double baseline_y = 0;
  double end_x = 0;
  double size = 1;  // its size, at least 1
  std::size_t text_object = 0;
};

[[nodiscard]] LineTail tail_of(const ShownText& shown);

// Which content stream (or form) a shown text comes from is the caller's test.
[[nodiscard]] bool continues_line(const TextLine& line, const ShownText& shown, const LineTail& tail);

// Appends `shown` to `line`, with a space where the gap after `tail` is wider than a fifth of the
// line's size and neither side already has one.
void extend_line(TextLine& line, const ShownText& shown, const LineTail& tail);

[[nodiscard]] TextLine start_line(const ShownText& shown, std::size_t stream_index);

// True when `box` lies wholly outside `visible` (touching its edge is inside).
[[nodiscard]] bool outside_box(const Box& box, const content::Rect& visible);

}  // namespace quirelet::edit::detail
