// Lines into blocks, and blocks into reading order. Both steps used to compare every line with
// every block made so far and every block with every block left, which a page of many thousand
// small blocks (a plot of glyph dots) could not afford. The outcome is unchanged: only blocks
// that can no longer take a line, or lie where they cannot be read before the topmost block,
// are left out of the comparisons.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "float_order.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "text_layout_parts.hpp"

namespace quirelet::render::layout {
namespace {

constexpr std::int64_t kCellLimit = std::int64_t{1} << 40;  // cells of absurd boxes clamp
constexpr std::int64_t kWideCells = 4096;                   // a box over more cells is looked at every time

// Finite, and not inverted: the box tests then need real overlaps.
bool regular(const Box& box) noexcept {
  return std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2]) && std::isfinite(box[3]) &&
         box[0] <= box[2] && box[1] <= box[3];
}

// The line added last to a block takes part in every test of the block; once a line starts far
// enough below it no later line can be taken either. A taken line's height is under 2.5 times
// the last one's (their ratio is within 0.6 of 1), so the gap test fails from 2.75 of its heights
// below its bottom on; a little more covers rounding, also where a bottom near 1e30 swallows
// the height in the sum. Such a block is retired. NaN if the block can never take a line.
double retiring_top(const LineShape& last) noexcept {
  if (!std::isfinite(last.box[3]) || !std::isfinite(last.height)) return std::numeric_limits<double>::quiet_NaN();
  const double bottom = last.box[3];
  return bottom + 2.76 * static_cast<double>(last.height) + 1e-9 * std::fabs(bottom);
}

// The cell width: the median width of the lines, so that a typical line meets a few cells.
double cell_width(const std::vector<LayoutLine>& lines) {
  std::vector<float> widths;
  widths.reserve(lines.size());
  for (const LayoutLine& line : lines) {
    const float w = line.box[2] - line.box[0];
    if (std::isfinite(w) && w > 0) widths.push_back(w);
  }
  if (widths.empty()) return 1.0;
  std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
  return std::clamp(static_cast<double>(widths[widths.size() / 2]), 1.0, 1e6);
}

// Columns of a fixed width over x, holding the blocks that can still take a line: a line only
// goes to a block whose box it overlaps horizontally.
class OpenBlocks {
 public:
  explicit OpenBlocks(const std::vector<LayoutLine>& lines) : cell_(cell_width(lines)) {
    base::reserve_large(spans_, lines.size());
    // Cells in a plain array when the lines span a sensible number of them; absurd boxes
    // (a glyph placed at 1e30) leave the cells in a map.
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (const LayoutLine& line : lines) {
      if (!regular(line.box)) continue;
      const auto [first, last] = cells_of(line.box);
      low = std::min(low, first);
      high = std::max(high, last);
    }
    if (low <= high && high - low <= 4 * static_cast<std::int64_t>(lines.size()) + 4096) {
      low_ = low;
      array_.resize(static_cast<std::size_t>(high - low + 1));
    }
  }

  void open(std::uint32_t id, const Box& box) {
    spans_.resize(std::max<std::size_t>(spans_.size(), id + 1));
    open_.resize(spans_.size(), false);
    open_[id] = true;
    place(id, box);
  }
  void retire(std::uint32_t id) { open_[id] = false; }
  [[nodiscard]] bool is_open(std::uint32_t id) const { return open_[id]; }

  // The box of an open block grew.
  void place(std::uint32_t id, const Box& box) {
    Span& span = spans_[id];
    if (span.anywhere) return;
    if (!regular(box)) {
      span.anywhere = true;
      anywhere_.push_back(id);
      return;
    }
    const auto [first, last] = cells_of(box);
    if (last - first > kWideCells) {
      span.anywhere = true;
      anywhere_.push_back(id);
      return;
    }
    for (std::int64_t c = first; c <= last; ++c) {
      if (span.placed && c >= span.first && c <= span.last) continue;
      if (std::vector<std::uint32_t>* ids = cell(c, true)) ids->push_back(id);
    }
    span = Span{span.placed ? std::min(first, span.first) : first, span.placed ? std::max(last, span.last) : last, true,
                false};
  }

  // Calls `visit` with the open blocks a line with box `box` may go to, each once.
  template <typename Visit>
  void for_each_candidate(const Box& box, Visit&& visit) {
    ++stamp_;
    seen_.resize(spans_.size(), 0);
    const auto once = [&](std::uint32_t id) {
      if (seen_[id] == stamp_) return;
      seen_[id] = stamp_;
      visit(id);
    };
    sweep(anywhere_, once);
    const auto [first, last] = cells_of(box);
    if (!regular(box) || last - first > kWideCells) {
      for (std::uint32_t id = 0; id < spans_.size(); ++id) {
        if (open_[id]) once(id);
      }
      return;
    }
    for (std::int64_t c = first; c <= last; ++c) {
      if (std::vector<std::uint32_t>* ids = cell(c, false)) sweep(*ids, once);
    }
  }

 private:
  struct Span {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool placed = false;
    bool anywhere = false;  // irregular or very wide: in `anywhere_`
  };

  [[nodiscard]] std::pair<std::int64_t, std::int64_t> cells_of(const Box& box) const noexcept {
    const auto cell = [&](float x) {
      const double c = std::floor(static_cast<double>(x) / cell_);
      // NaN compares false with both bounds, so std::clamp hands it on and the cast would be
      // undefined; an irregular box is looked at everywhere anyway, so any cell does.
      if (std::isnan(c)) return std::int64_t{0};
      return static_cast<std::int64_t>(
          std::clamp(c, -static_cast<double>(kCellLimit), static_cast<double>(kCellLimit)));
    };
    return {cell(box[0]), cell(box[2])};
  }

  // The blocks of cell `c`; null when it has none and `make` is false.
  std::vector<std::uint32_t>* cell(std::int64_t c, bool make) {
    if (!array_.empty() && c >= low_ && c - low_ < static_cast<std::int64_t>(array_.size())) {
      return &array_[static_cast<std::size_t>(c - low_)];
    }
    if (make) return &cells_[c];
    const auto found = cells_.find(c);
    return found == cells_.end() ? nullptr : &found->second;
  }

  // Visits the open blocks of `ids` and drops the retired ones from it.
  template <typename Visit>
  void sweep(std::vector<std::uint32_t>& ids, Visit& visit) {
    std::size_t kept = 0;
    for (const std::uint32_t id : ids) {
      if (!open_[id]) continue;
      ids[kept++] = id;
      visit(id);
    }
    ids.resize(kept);
  }

  double cell_;
  std::vector<Span> spans_;
  std::vector<bool> open_;
  std::vector<std::uint32_t> anywhere_;
  std::int64_t low_ = 0;
  std::vector<std::vector<std::uint32_t>> array_;  // cells from low_ on
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t stamp_ = 0;
};

}  // namespace

LayoutBlocks build_blocks(const std::vector<LayoutLine>& lines, const std::vector<std::uint32_t>& order) {
  using Retirement = std::pair<double, std::uint32_t>;  // top edge from which on, block
  std::priority_queue<Retirement, std::vector<Retirement>, std::greater<>> retirements;
  LayoutBlocks blocks;
  // What the tests read of each block, side by side: its box and its line added last.
  struct Tail {
    Box box;
    LineShape last;
  };
  std::vector<Tail> tails;
  // The block each line of `order` went to; the blocks' lists are made from it at the end.
  std::vector<std::uint32_t> taken_by;
  base::reserve_large(taken_by, order.size());
  OpenBlocks open(lines);
  const auto schedule = [&](std::uint32_t id) {
    const double top = retiring_top(tails[id].last);
    if (std::isnan(top)) {
      open.retire(id);
    } else {
      retirements.emplace(top, id);
    }
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    prefetch_step(lines, order, k + kPrefetchSteps);
    const LayoutLine& line = lines[order[k]];
    // Lines come by ascending top edge; a NaN top compares with nothing and retires nothing.
    while (!std::isnan(line.box[1]) && !retirements.empty() && retirements.top().first <= line.box[1]) {
      const std::uint32_t id = retirements.top().second;
      retirements.pop();
      // A block that took a line since has a later retirement queued.
      if (open.is_open(id) && retiring_top(tails[id].last) <= line.box[1]) open.retire(id);
    }
    std::uint32_t taker = std::numeric_limits<std::uint32_t>::max();
    open.for_each_candidate(line.box, [&](std::uint32_t id) {
      if (id < taker && block_accepts(tails[id].box, tails[id].last, line)) taker = id;
    });
    if (taker == std::numeric_limits<std::uint32_t>::max()) {
      taker = static_cast<std::uint32_t>(tails.size());
      tails.push_back(Tail{line.box, line});
      open.open(taker, line.box);
    } else {
      Tail& tail = tails[taker];
      widen(tail.box, line.box);
      tail.last = line;
      open.place(taker, tail.box);
    }
    taken_by.push_back(taker);
    schedule(taker);
  }
  blocks.boxes.reserve(tails.size());
  for (const Tail& tail : tails) blocks.boxes.push_back(tail.box);
  // Each block's lines in the order it took them: counted, then placed.
  blocks.starts.assign(tails.size() + 1, 0);
  for (const std::uint32_t b : taken_by) ++blocks.starts[b + 1];
  std::partial_sum(blocks.starts.begin(), blocks.starts.end(), blocks.starts.begin());
  std::vector<std::uint32_t> next(blocks.starts.begin(), blocks.starts.end() - 1);
  blocks.lines.resize(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) blocks.lines[next[taken_by[k]]++] = order[k];
  return blocks;
}

// Blocks taken before the topmost block T are those read before it, leftmost first; while they
// are taken T stays the topmost, so they are found once per topmost block. With regular boxes
// they overlap T vertically, so they start below T's top and above its bottom: a run of the
// blocks ordered by top edge.
std::vector<std::uint32_t> order_blocks(const std::vector<Box>& boxes) {
  const std::size_t count = boxes.size();
  std::vector<std::uint32_t> by_top(count);
  std::iota(by_top.begin(), by_top.end(), std::uint32_t{0});
  {
    std::vector<std::uint64_t> keyed;
    std::vector<std::uint64_t> scratch;
    stable_sort_by_float(by_top, [&](std::uint32_t b) { return boxes[b][1]; }, keyed, scratch);
  }
  std::vector<std::uint32_t> position(count);
  for (std::size_t p = 0; p < count; ++p) position[by_top[p]] = static_cast<std::uint32_t>(p);
  // next[p]: a position at or after p still holding a block; chains are shortened as followed.
  std::vector<std::uint32_t> next(count + 1);
  std::iota(next.begin(), next.end(), std::uint32_t{0});
  const auto find = [&](std::size_t p) -> std::size_t {
    std::uint32_t root = static_cast<std::uint32_t>(p);
    while (next[root] != root) root = next[root];
    while (next[p] != root) p = std::exchange(next[p], root);
    return root;
  };
  std::vector<bool> taken(count, false);
  std::vector<std::size_t> irregular;
  for (std::size_t b = 0; b < count; ++b) {
    if (!regular(boxes[b])) irregular.push_back(b);
  }
  std::vector<std::uint32_t> order;
  order.reserve(count);
  std::vector<std::size_t> before;
  const auto take = [&](std::size_t b) {
    taken[b] = true;
    next[position[b]] = position[b] + 1;
    order.push_back(static_cast<std::uint32_t>(b));
  };
  while (order.size() < count) {
    const std::size_t top = by_top[find(0)];
    const Box& t = boxes[top];
    before.clear();
    const auto consider = [&](std::size_t c) {
      if (!taken[c] && read_before_top(boxes[c], t)) before.push_back(c);
    };
    if (regular(t)) {
      for (std::size_t p = find(position[top]); p < count && boxes[by_top[p]][1] < t[3]; p = find(p + 1)) {
        if (regular(boxes[by_top[p]])) consider(by_top[p]);
      }
      std::erase_if(irregular, [&](std::size_t c) { return taken[c]; });
      for (const std::size_t c : irregular) consider(c);
    } else {
      for (std::size_t c = 0; c < count; ++c) consider(c);
    }
    std::ranges::sort(before, [&](std::size_t a, std::size_t b) {
      const auto ka = float_total_order_key(boxes[a][0]);
      const auto kb = float_total_order_key(boxes[b][0]);
      return std::tie(ka, a) < std::tie(kb, b);
    });
    for (const std::size_t c : before) {
      take(c);
      if (c == top) break;
    }
    if (!taken[top]) take(top);
  }
  return order;
}

}  // namespace quirelet::render::layout
