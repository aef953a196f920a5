#pragma once
// The working records of the page text layout and the steps that group them, shared by the
// layout's driver and the files that keep the grouping steps fast on pages of many glyphs.
#include <array>
#include <cstddef>
#include <vector>

namespace quirelet::render::layout {

using Box = std::array<float, 4>;  // x0, y0, x1, y1

struct LayoutLine {
  std::vector<std::size_t> glyphs;  // in order of addition, later sorted by x0
  Box box{};
  float height = 0;  // the largest glyph height, not the height of the box
  std::size_t first = 0;  // the smallest and largest glyph index: the line's span in content order
  std::size_t last = 0;
};

struct LayoutBlock {
  std::vector<std::size_t> lines;  // in order of addition
  Box box{};
};

// Union of two boxes; fmin/fmax ignore a NaN operand.
void widen(Box& box, const Box& other) noexcept;

// Whether line `b` joins line `a` (not symmetric: the size test divides a's height by b's).
[[nodiscard]] bool lines_merge(const LayoutLine& a, const LayoutLine& b) noexcept;

// Merges pieces of one line that the single pass split, with the outcome of scanning the pairs
// (a, b) in list order and merging the first pair that joins, again and again until no pair
// does: b is removed and appended to a. The lines left keep their relative order.
void merge_lines(std::vector<LayoutLine>& lines);

// Whether block `block`, whose line added last is `last`, takes `line` next.
[[nodiscard]] bool block_accepts(const LayoutBlock& block, const LayoutLine& last, const LayoutLine& line) noexcept;

// Lines taken in `order` (ascending top edge), each into the first block in creation order
// that accepts it, else into a new block.
[[nodiscard]] std::vector<LayoutBlock> build_blocks(const std::vector<LayoutLine>& lines,
                                                    const std::vector<std::size_t>& order);

// Whether `candidate` is read before `top`, the topmost block left: it lies to the left and
// overlaps it well vertically.
[[nodiscard]] bool read_before_top(const Box& candidate, const Box& top) noexcept;

// Reading order of blocks: again and again the topmost block left, unless blocks to its left
// are read before it, then the leftmost of those.
[[nodiscard]] std::vector<std::size_t> order_blocks(const std::vector<LayoutBlock>& blocks);

}  // namespace quirelet::render::layout
