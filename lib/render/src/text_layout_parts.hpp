#pragma once
// The working records of the page text layout and the steps that group them, shared by the
// layout's driver and the files that keep the grouping steps fast on pages of many glyphs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "float_order.hpp"
#include "quirelet/base/radix_sort.hpp"

namespace quirelet::render::layout {

using Box = std::array<float, 4>;  // x0, y0, x1, y1

// What the tests between lines look at.
struct LineShape {
  Box box{};
  float height = 0;         // the largest glyph height, not the height of the box
  std::uint32_t first = 0;  // the smallest and largest glyph index: the line's span in content order
  std::uint32_t last = 0;
};

// A line's glyphs are the stretch [begin, begin + count) of its page's list (PageLines): one
// list for the page instead of one per line, which on a page of a million glyph dots was a
// million small allocations made, walked and freed again.
struct LayoutLine : LineShape {
  std::uint32_t begin = 0;
  std::uint32_t count = 0;
  std::uint32_t rank = 0;  // the line's place in list order, which breaks ties of the later steps
};

struct PageLines {
  std::vector<LayoutLine> lines;
  std::vector<std::uint32_t> glyphs;  // glyph indices, each line's a stretch

  [[nodiscard]] std::span<std::uint32_t> glyphs_of(const LayoutLine& line) noexcept {
    return {glyphs.data() + line.begin, line.count};
  }
  [[nodiscard]] std::span<const std::uint32_t> glyphs_of(const LayoutLine& line) const noexcept {
    return {glyphs.data() + line.begin, line.count};
  }
};

// One block: the indices of its lines in order of addition, and the union of their boxes.
struct LayoutBlock {
  std::span<const std::uint32_t> lines;
  Box box{};
};

// Blocks of lines: block b holds lines[starts[b]] to lines[starts[b + 1] - 1], in order of
// addition, within the box boxes[b]. Kept side by side rather than as one list of LayoutBlock
// records so that the block steps read the boxes alone, in order.
struct LayoutBlocks {
  std::vector<Box> boxes;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> lines;

  [[nodiscard]] LayoutBlock block(std::size_t b) const noexcept {
    return {{lines.data() + starts[b], starts[b + 1] - starts[b]}, boxes[b]};
  }
};

// The float's place in the total order, in the high half of a sort entry of stable_sort_by_float.
[[nodiscard]] constexpr std::uint32_t float_order_of(std::uint64_t entry) noexcept {
  return static_cast<std::uint32_t>(entry >> 32);
}

// Sorts `indices` by the float `key` of each in the total order, ties kept in their order: the
// keys are taken once, each next to its index, so that the sort does not look up every key
// again all over memory (pages of a million glyphs). `keyed` is left holding the entry of each
// index, in the new order.
template <typename Key>
void stable_sort_by_float(std::span<std::uint32_t> indices, Key key, std::vector<std::uint64_t>& keyed,
                          std::vector<std::uint64_t>& scratch) {
  keyed.clear();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    keyed.push_back((std::uint64_t{float_total_order_bits(key(indices[i]))} << 32) | indices[i]);
  }
  if (std::ranges::is_sorted(keyed, {}, float_order_of)) return;
  // The entries are in the order of `indices`: a stable sort by the key alone keeps ties in it.
  base::radix_sort(keyed, float_order_of, scratch);
  for (std::size_t i = 0; i < keyed.size(); ++i) indices[i] = static_cast<std::uint32_t>(keyed[i]);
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
// does: b is removed and appended to a. The lines come in list order; those left come in an
// order of their places on the page (by band, so that the steps that take them top to bottom
// read memory nearly in order), each with its index in the list given as its rank.
void merge_lines(PageLines& page);

// Whether the block with box `block`, whose line added last is `last`, takes `line` next.
[[nodiscard]] bool block_accepts(const Box& block, const LineShape& last, const LineShape& line) noexcept;

// Lines taken in `order` (ascending top edge), each into the first block in creation order
// that accepts it, else into a new block.
[[nodiscard]] LayoutBlocks build_blocks(const std::vector<LayoutLine>& lines, const std::vector<std::uint32_t>& order);

// Whether `candidate` is read before `top`, the topmost block left: it lies to the left and
// overlaps it well vertically.
[[nodiscard]] bool read_before_top(const Box& candidate, const Box& top) noexcept;

// Reading order of blocks: again and again the topmost block left, unless blocks to its left
// are read before it, then the leftmost of those.
[[nodiscard]] std::vector<std::uint32_t> order_blocks(const std::vector<Box>& blocks);

}  // namespace quirelet::render::layout
