// Merging the line pieces of one direction. Scanning every pair again after each merge made a
// page of many thousands of pieces (a plot of glyph dots, a dense form) take minutes, so the
// first joining pair is found through a grid of the pieces by height class and band instead:
// only pieces that could join lie in the cells looked at, and the joining test itself decides.
//
// The scan merges at the first pair (a, b) in list order. A row a is "clean" once no line joins
// it; a merge changes only the line that grew, so the rows that may stop being clean are those
// the grown line now joins. Rows not known to be clean wait in a min-queue, and the smallest of
// them is the first row that can merge: the same pairs merge in the same order as the scan.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory_resource>
#include <optional>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text_layout_parts.hpp"

namespace quirelet::render::layout {
namespace {

// Bounds a joining pair must meet, widened a little so that float rounding in the test itself
// cannot let a pair slip past the search. The bounds are compared inclusively: near 1e30 a
// height vanishes in the sum, and rounding only keeps the order of the exact values.
constexpr double kSlack = 1.001;
constexpr double kBandHalf = 0.3 * kSlack;         // centres closer than 0.3 heights
constexpr double kGapLimit = 1.2 * kSlack;         // boxes closer than 1.2 heights
constexpr double kShortest = 0.64;                 // the other height within these factors:
constexpr double kTallest = 1.56;                  // |a/b - 1| < 0.35 either way round
constexpr double kLongCells = 32;                  // longer pieces are kept apart, see LineGrid
constexpr double kRowLimit = 1099511627776.0;      // 2^40: rows and x keys of absurd boxes clamp

double centre_y(const Box& box) noexcept {
  return static_cast<double>((box[1] + box[3]) / 2);  // as the joining test computes it
}

// A NaN edge drops out of the gap test on one side, so it counts as open on that side.
double left_edge(const Box& box) noexcept {
  return std::isnan(box[0]) ? -std::numeric_limits<double>::infinity() : box[0];
}
double right_edge(const Box& box) noexcept {
  return std::isnan(box[2]) ? std::numeric_limits<double>::infinity() : box[2];
}

// A line whose centre or height is not finite never joins any other, either way round.
bool can_merge(const LayoutLine& line) noexcept {
  return std::isfinite(centre_y(line.box)) && std::isfinite(line.height);
}

std::int64_t clamped_floor(double value) noexcept {
  return static_cast<std::int64_t>(std::clamp(std::floor(value), -kRowLimit, kRowLimit));
}

// Lines that can merge, by height class (a power of two) and band row (a row as high as the
// smallest height of the class). Within a row, short lines are ordered by left edge; a line
// longer than kLongCells rows' height sits in the row's list of long lines, looked at by every
// search of the row, so that a search need not reach far to the left for lines that end inside
// it. A long line grown from many pieces therefore finds, in its rows, only the lines that did
// not join it.
class LineGrid {
 public:
  explicit LineGrid(std::pmr::memory_resource* arena) : rows_(arena) {}

  void insert(std::uint32_t id, const LayoutLine& line) {
    if (!can_merge(line)) return;
    const int cls = std::ilogb(line.height);
    const double row_height = std::ldexp(1.0, cls);
    Place place{row_key(cls, clamped_floor(centre_y(line.box) / row_height)), left_edge(line.box), false};
    place.long_line = !(right_edge(line.box) - place.left <= kLongCells * row_height);
    Row& row = rows_.try_emplace(place.row).first->second;
    if (place.long_line) {
      row.long_lines.push_back(id);
    } else {
      row.short_lines.emplace(place.left, id);
    }
    places_.resize(std::max<std::size_t>(places_.size(), id + 1));
    places_[id] = place;
  }

  void erase(std::uint32_t id) {
    if (id >= places_.size() || !places_[id]) return;
    const Place place = *places_[id];
    places_[id].reset();
    Row& row = rows_.find(place.row)->second;
    if (place.long_line) {
      std::erase(row.long_lines, id);
    } else {
      row.short_lines.erase({place.left, id});
    }
  }

  // Calls `visit` with every line in the grid (`line` itself included when it is there) that
  // might join `line` or be joined by it.
  template <typename Visit>
  void for_each_near(const LayoutLine& line, Visit&& visit) const {
    if (!can_merge(line)) return;
    const double h = line.height;
    const double cy = centre_y(line.box);
    const double right = right_edge(line.box) + kGapLimit * h;
    const double left = left_edge(line.box) - kGapLimit * h;
    for (int cls = std::ilogb(kShortest * h); cls <= std::ilogb(kTallest * h); ++cls) {
      const double row_height = std::ldexp(1.0, cls);
      const std::int64_t last = clamped_floor((cy + kBandHalf * h) / row_height);
      for (std::int64_t r = clamped_floor((cy - kBandHalf * h) / row_height); r <= last; ++r) {
        const auto found = rows_.find(row_key(cls, r));
        if (found == rows_.end()) continue;
        for (const std::uint32_t id : found->second.long_lines) visit(id);
        const auto& shorts = found->second.short_lines;
        for (auto it = shorts.lower_bound({left - kLongCells * row_height * kSlack, 0});
             it != shorts.end() && it->first <= right; ++it) {
          visit(it->second);
        }
      }
    }
  }

 private:
  struct Row {
    using allocator_type = std::pmr::polymorphic_allocator<>;
    explicit Row(const allocator_type& alloc) : short_lines(alloc), long_lines(alloc) {}
    std::pmr::set<std::pair<double, std::uint32_t>> short_lines;  // by left edge
    std::pmr::vector<std::uint32_t> long_lines;
  };
  struct Place {
    std::uint64_t row = 0;
    double left = 0;
    bool long_line = false;
  };

  // Classes run from -4 (heights of 0.1) to 127; rows are clamped to +-2^40.
  static std::uint64_t row_key(int cls, std::int64_t row) noexcept {
    return (static_cast<std::uint64_t>(cls + 64) << 48) ^ static_cast<std::uint64_t>(row + (std::int64_t{1} << 41));
  }

  std::pmr::unordered_map<std::uint64_t, Row> rows_;
  std::vector<std::optional<Place>> places_;
};

// Rows not known to be clean, smallest first: those never looked at (all rows from `fresh_`
// on) and those made doubtful again by a merge.
class DoubtfulRows {
 public:
  explicit DoubtfulRows(std::size_t count) : queued_(count, false), count_(count) {}

  void push(std::size_t row) {
    if (row >= fresh_ || queued_[row]) return;
    queued_[row] = true;
    queue_.push(row);
  }

  std::optional<std::size_t> pop() {
    if (!queue_.empty() && queue_.top() < fresh_) {
      const std::size_t row = queue_.top();
      queue_.pop();
      queued_[row] = false;
      return row;
    }
    if (fresh_ < count_) return fresh_++;
    return std::nullopt;
  }

 private:
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> queue_;
  std::vector<bool> queued_;
  std::size_t fresh_ = 0;
  std::size_t count_;
};

void absorb(LayoutLine& target, LayoutLine& other) {
  target.glyphs.insert(target.glyphs.end(), other.glyphs.begin(), other.glyphs.end());
  widen(target.box, other.box);
  target.height = std::max(target.height, other.height);
  target.first = std::min(target.first, other.first);
  target.last = std::max(target.last, other.last);
  other.glyphs = {};
}

}  // namespace

void merge_lines(std::vector<LayoutLine>& lines) {
  const std::size_t count = lines.size();
  std::pmr::monotonic_buffer_resource arena;
  LineGrid grid(&arena);
  for (std::size_t i = 0; i < count; ++i) grid.insert(static_cast<std::uint32_t>(i), lines[i]);
  std::vector<bool> alive(count, true);
  DoubtfulRows doubtful(count);
  while (const std::optional<std::size_t> next = doubtful.pop()) {
    const std::size_t a = *next;
    if (!alive[a]) continue;
    std::size_t b = count;
    grid.for_each_near(lines[a], [&](std::uint32_t x) {
      if (x != a && x < b && lines_merge(lines[a], lines[x])) b = x;
    });
    if (b == count) continue;  // clean until a line near it changes
    grid.erase(static_cast<std::uint32_t>(a));
    grid.erase(static_cast<std::uint32_t>(b));
    absorb(lines[a], lines[b]);
    alive[b] = false;
    grid.insert(static_cast<std::uint32_t>(a), lines[a]);
    doubtful.push(a);
    grid.for_each_near(lines[a], [&](std::uint32_t x) {
      if (x != a && lines_merge(lines[x], lines[a])) doubtful.push(x);
    });
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!alive[i]) continue;
    if (kept != i) lines[kept] = std::move(lines[i]);
    ++kept;
  }
  lines.resize(kept);
}

}  // namespace quirelet::render::layout
