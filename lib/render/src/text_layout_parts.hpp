#pragma once
// The working records of the page text layout and the steps that group them, shared by the
// layout's driver and the files that keep the grouping steps fast on pages of many glyphs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "float_order.hpp"

namespace quirelet::render::layout {

using Box = std::array<float, 4>;  // x0, y0, x1, y1

// What the tests between lines look at.
struct LineShape {
  Box box{};
  float height = 0;       // the largest glyph height, not the height of the box
  std::size_t first = 0;  // the smallest and largest glyph index: the line's span in content order
  std::size_t last = 0;
};

struct LayoutLine : LineShape {
  std::vector<std::size_t> glyphs;  // in order of addition, later sorted by x0
};

struct LayoutBlock {
  std::vector<std::size_t> lines;  // in order of addition
  Box box{};
};

// Sorts `indices` by the float `key` of each in the total order, ties kept in their order: the
// keys are taken once, next to the positions, so that the sort does not look up every key again
// all over memory for each comparison (pages of a million glyphs).
template <typename Key>
void stable_sort_by_float(std::vector<std::size_t>& indices, Key key, std::vector<std::uint64_t>& keyed,
                          std::vector<std::size_t>& copy) {
  keyed.clear();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const auto order = static_cast<std::uint32_t>(float_total_order_key(key(indices[i]))) ^ 0x80000000U;
    keyed.push_back((std::uint64_t{order} << 32) | i);
  }
  if (std::ranges::is_sorted(keyed)) return;
  std::ranges::sort(keyed);
  copy.assign(indices.begin(), indices.end());
  for (std::size_t i = 0; i < keyed.size(); ++i) indices[i] = copy[keyed[i] & 0xffffffffU];
}

// Asks memory for the record that a walk through `items` in the order `order` reaches at step
// `k`. The walks of the layout take lines and glyphs in the order of their places on the page,
// which on a large page shown in no particular order (a plot's dots) is no order in memory:
// asked for some steps ahead, the records arrive together instead of one wait after another.
template <typename T, typename Index>
void prefetch_step(const std::vector<T>& items, const std::vector<Index>& order, std::size_t k) noexcept {
  if (k < order.size()) __builtin_prefetch(&items[order[k]]);
}
inline constexpr std::size_t kPrefetchSteps = 16;

// Union of two boxes; fmin/fmax ignore a NaN operand.
void widen(Box& box, const Box& other) noexcept;

// Whether line `b` joins line `a` (not symmetric: the size test divides a's height by b's).
[[nodiscard]] bool lines_merge(const LineShape& a, const LineShape& b) noexcept;

// Merges pieces of one line that the single pass split, with the outcome of scanning the pairs
// (a, b) in list order and merging the first pair that joins, again and again until no pair
// does: b is removed and appended to a. The lines left keep their relative order.
void merge_lines(std::vector<LayoutLine>& lines);

// Whether the block with box `block`, whose line added last is `last`, takes `line` next.
[[nodiscard]] bool block_accepts(const Box& block, const LineShape& last, const LineShape& line) noexcept;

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
