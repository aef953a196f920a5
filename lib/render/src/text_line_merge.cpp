// Merging the line pieces of one direction. Scanning every pair again after each merge made a
// page of many thousands of pieces (a plot of glyph dots, a dense form) take minutes, so the
// first joining pair is found through a grid of the pieces by height class and band instead:
// only pieces that could join lie in the cells looked at, and the joining test itself decides.
//
// The scan merges at the first pair (a, b) in list order. A row a is "clean" once no line joins
// it; a merge changes only the line that grew, so the rows that may stop being clean are those
// the grown line now joins. Rows not known to be clean wait in a min-queue, and the smallest of
// them is the first row that can merge: the same pairs merge in the same order as the scan.
// At the start those are the rows some line joins, found in one pass over the pieces in the
// order of their places. The lines are kept in that order throughout (see PlacedLines), so that
// on a page shown in no particular order (a plot's dots) the lines one merge looks at lie
// together in memory; the list order only ranks them.
//
// Pieces that chain along a band (dots over a whole page) make lines that grow across the page
// one piece at a time; searching the whole band around such a line after each merge made the
// merging quadratic in the band again. A line that grows without moving its centre or height
// needs a second look only beside its old ends, and the lines it joins are kept from one search
// to the next (see Joiners).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "float_order.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "quirelet/base/radix_sort.hpp"
#include "text_layout_parts.hpp"

namespace quirelet::render::layout {
namespace {

// Bounds a joining pair must meet, widened a little so that float rounding in the test itself
// cannot let a pair slip past the search. The bounds are compared inclusively: near 1e30 a
// height vanishes in the sum, and rounding only keeps the order of the exact values.
constexpr double kSlack = 1.001;
constexpr double kBandHalf = 0.3 * kSlack;     // centres closer than 0.3 heights
constexpr double kGapLimit = 1.2 * kSlack;     // boxes closer than 1.2 heights
constexpr double kShortest = 0.64;             // the other height within these factors:
constexpr double kTallest = 1.56;              // |a/b - 1| < 0.35 either way round
constexpr double kShortRows = 8;               // lengths of the shortest level, see Place
constexpr double kRowLimit = 1099511627776.0;  // 2^40: rows and x keys of absurd boxes clamp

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
bool can_merge(const LineShape& line) noexcept {
  return std::isfinite(centre_y(line.box)) && std::isfinite(line.height);
}

std::int64_t clamped_floor(double value) noexcept {
  return static_cast<std::int64_t>(std::clamp(std::floor(value), -kRowLimit, kRowLimit));
}

// Where a line sits in the grid: lines by height class (a power of two) and band row (a row as
// high as the smallest height of the class), and within a row by length level: level j holds
// the lines up to kShortRows * 2^j rows' height long, ordered by left edge. A search then reaches
// back only as far as the longest line of each level, and passes over few lines that end before
// it, however long the pieces of a band are. Level kUnbounded holds lines of no finite length.
constexpr int kUnbounded = 62;
constexpr int kMaskLevel = 63;  // directory entries holding a row's mask of levels

struct Place {
  std::uint64_t row = 0;
  int level = 0;
  double left = 0;
};

// Classes run from -4 (heights of 0.1) to 127; rows are clamped to +-2^40.
std::uint64_t row_key(int cls, std::int64_t row) noexcept {
  return (static_cast<std::uint64_t>(cls + 64) << 48) ^ static_cast<std::uint64_t>(row + (std::int64_t{1} << 41));
}
std::uint64_t level_key(std::uint64_t row, int level) noexcept {
  return row ^ (static_cast<std::uint64_t>(level) << 42);
}
// 2^k from its bits: the searches ask for powers of two of the classes and levels for every row
// they look at, and the library's ldexp is a call each time. Exact for the classes (-4 to 127)
// and levels (to 62) used here, as ldexp is.
double power_of_two(int k) noexcept {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}
int class_of(std::uint64_t row) noexcept {
  return static_cast<int>(row >> 48) - 64;
}
double row_height_of(std::uint64_t row) noexcept {
  return power_of_two(class_of(row));
}
// How far left of a search a line of `level` may start.
double level_reach(int level, double row_height) noexcept {
  if (level == kUnbounded) return std::numeric_limits<double>::infinity();
  return kShortRows * row_height * power_of_two(level) * kSlack;
}

std::optional<Place> place_of(const LineShape& line) noexcept {
  if (!can_merge(line)) return std::nullopt;
  const int cls = std::ilogb(line.height);
  const double row_height = power_of_two(cls);
  Place place{row_key(cls, clamped_floor(centre_y(line.box) / row_height)), 0, left_edge(line.box)};
  const double rows = (right_edge(line.box) - place.left) / (kShortRows * row_height);
  if (!(rows <= 1)) {
    place.level = rows < std::ldexp(1.0, kUnbounded - 1) ? std::ilogb(rows) + 1 : kUnbounded;
  }
  return place;
}

// The stretch of a row a search around a line looks at.
struct Reach {
  double left = 0;   // lowest left edge of a line that may reach the line, before the level's reach
  double right = 0;  // highest left edge that may
  double floor = -std::numeric_limits<double>::infinity();  // lowest left edge looked at, whatever the level
  // Centres farther than `band` from `centre` fail the band test either way round: its height
  // is that of the shorter line, no more than this line's. The rows of a band hold many lines
  // beside it (the page-wide lines of a dense plot), which this keeps from the joining test.
  double centre = 0;
  double band = std::numeric_limits<double>::infinity();

  [[nodiscard]] bool in_band(double line_centre) const noexcept { return std::fabs(line_centre - centre) <= band; }
};

// The whole stretch within joining distance of the line.
Reach reach_around(const LineShape& line) noexcept {
  const double h = line.height;
  return Reach{left_edge(line.box) - kGapLimit * h, right_edge(line.box) + kGapLimit * h,
               -std::numeric_limits<double>::infinity(), centre_y(line.box), kBandHalf * h};
}

// The height classes that hold lines. A search looks at up to three classes, and on most pages
// the glyphs share one or two: the rows of the others are not looked up at all.
class HeightClasses {
 public:
  void add(int cls) noexcept {
    const auto bit = static_cast<unsigned>(cls - kLowest);
    if (bit < kCount) words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  void add(const HeightClasses& other) noexcept {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] |= other.words_[w];
  }
  // Classes outside the range count as held, so that a search never skips lines it should see.
  [[nodiscard]] bool holds(int cls) const noexcept {
    const auto bit = static_cast<unsigned>(cls - kLowest);
    return bit >= kCount || (words_[bit / 64] >> (bit % 64) & 1) != 0;
  }

 private:
  static constexpr int kLowest = -4;  // heights of 0.1
  static constexpr unsigned kCount = 192;
  std::array<std::uint64_t, 3> words_{};
};

// Calls `visit_row(row, reach)` for every row of every height class in `classes` that may hold
// a line joining `line`, or joined by it, within the stretch `reach`, until one returns true.
template <typename VisitRow>
bool for_each_row_near(const LineShape& line, const Reach& reach, const HeightClasses& classes, VisitRow&& visit_row) {
  const double h = line.height;
  const double cy = centre_y(line.box);
  for (int cls = std::ilogb(kShortest * h); cls <= std::ilogb(kTallest * h); ++cls) {
    if (!classes.holds(cls)) continue;
    const double row_height = power_of_two(cls);
    const std::int64_t last = clamped_floor((cy + kBandHalf * h) / row_height);
    for (std::int64_t r = clamped_floor((cy - kBandHalf * h) / row_height); r <= last; ++r)
      if (visit_row(row_key(cls, r), reach)) return true;
  }
  return false;
}

// How far a line reaches right of its left edge, as the searches take its edges. A search
// reaches back no farther than the longest line of a row and level, which for a row of dots is
// much less than the longest its level may hold; the slack keeps rounding from cutting it short.
double length_of(const LineShape& line) noexcept {
  return right_edge(line.box) - left_edge(line.box);
}

// Whether the box can reach a search that starts at `left` (NaN right edges count as open).
bool ends_after(const LineShape& line, double left) noexcept {
  return right_edge(line.box) >= left;
}

// Where a line that can merge sorts in the grid: by row and level, then left edge.
struct PlaceKey {
  std::uint64_t key;  // row and level
  float left;         // a float edge or minus infinity, so exact; sixteen bytes sort faster
  std::uint32_t id;
};

// The lines in the grid's order of places, which the merging works in: the lines that may join
// a line lie beside it there, where in list order (content order) the pieces of a page shown in
// no order (a plot's dots) lie all over memory and nearly every test waited for one. Which pair
// merges first is still decided by the list order, through each line's rank.
struct PlacedLines {
  std::vector<LineShape> shapes;     // by place
  std::vector<std::uint32_t> rank;   // of each place: the line's index in the list
  std::vector<std::uint32_t> place;  // of each index in the list
  std::vector<PlaceKey> keys;        // of the lines that can merge, by place: ids 0, 1, ...
};

PlacedLines place_lines(const std::vector<LayoutLine>& lines) {
  PlacedLines placed;
  std::vector<PlaceKey>& keys = placed.keys;
  base::reserve_large(keys, lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto place = place_of(lines[i])) {
      keys.push_back(PlaceKey{level_key(place->row, place->level), static_cast<float>(place->left),
                              static_cast<std::uint32_t>(i)});
    }
  }
  // By key, then left edge, then id: ids are in order already, and the two stable sorts give
  // the rest, the minor key first. Edges compare as floats, where -0 equals +0.
  std::vector<PlaceKey> scratch;
  base::radix_sort(keys, [](const PlaceKey& k) { return float_total_order_bits(k.left + 0.0F); }, scratch);
  base::radix_sort(keys, [](const PlaceKey& k) { return k.key; }, scratch);
  base::reserve_large(placed.shapes, lines.size());
  base::reserve_large(placed.rank, lines.size());
  base::reserve_large(placed.place, lines.size());
  constexpr std::uint32_t kUnplaced = 0xffffffffU;
  placed.place.assign(lines.size(), kUnplaced);
  const auto add = [&](std::size_t i) {
    placed.place[i] = static_cast<std::uint32_t>(placed.shapes.size());
    placed.rank.push_back(static_cast<std::uint32_t>(i));
    placed.shapes.push_back(lines[i]);
  };
  for (PlaceKey& key : keys) {
    add(key.id);
    key.id = placed.place[key.id];
  }
  // Lines that can never merge go last; they are never looked at.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (placed.place[i] == kUnplaced) add(i);
  }
  return placed;
}

// The lines as the single pass made them, by place: most lines never change, and a search
// through them reads memory in order. A line's entry is its place; it stands for the line until
// the line changes, which drops it, so the shape of a present entry is the line's own.
class FirstLines {
 public:
  // `keys` are those of the first lines of `lines`, by place.
  FirstLines(const std::vector<LineShape>& lines, const std::vector<PlaceKey>& keys) : lines_(lines) {
    base::reserve_large(lefts_, keys.size());
    for (const PlaceKey& key : keys) {
      lefts_.push_back(key.left);
      classes_.add(class_of(key.key));
    }
    skip_.resize(lefts_.size() + 1);
    std::iota(skip_.begin(), skip_.end(), std::uint32_t{0});
    // The directory: per row and level, where its lines start and end; per row, its levels.
    // It is sized by the entries it holds, not by the lines: a page of a million dots has a few
    // thousand rows, and a table as large as the lines would miss the cache at every look-up.
    std::size_t entries = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i == 0 || keys[i].key != keys[i - 1].key) ++entries;
    }
    std::size_t capacity = 16;
    while (capacity < 4 * entries) capacity *= 2;  // at most one entry per row and level, one mask per row
    slots_.assign(capacity, Slot{});
    for (std::size_t i = 0; i < keys.size();) {
      std::size_t j = i;
      while (j < keys.size() && keys[j].key == keys[i].key) ++j;
      double longest = 0;
      for (std::size_t k = i; k < j; ++k) longest = std::max(longest, length_of(lines_[k]));
      slots_[slot_index(keys[i].key)] =
          Slot{keys[i].key, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), true, longest};
      const int level = static_cast<int>(keys[i].key >> 42 & 63);
      Slot& mask = slots_[slot_index(level_key(keys[i].key & ~(std::uint64_t{63} << 42), kMaskLevel))];
      mask.key = level_key(keys[i].key & ~(std::uint64_t{63} << 42), kMaskLevel);
      mask.used = true;
      mask.begin |= std::uint32_t{1} << (level < 31 ? level : 31);
      i = j;
    }
  }

  [[nodiscard]] std::size_t size() const noexcept { return lefts_.size(); }
  [[nodiscard]] const HeightClasses& classes() const noexcept { return classes_; }

  void prefetch(std::uint32_t id) const noexcept { __builtin_prefetch(&skip_[id]); }

  // The line changed or went: its entry no longer stands for it, and searches step over it.
  void drop(std::uint32_t id) {
    if (id < lefts_.size() && skip_[id] == id) skip_[id] = id + 1;
  }

  // Calls `visit(id, shape)` with the lines of the row within reach, until one returns true.
  template <typename Visit>
  bool for_each_in_row(std::uint64_t row, const Reach& reach, Visit& visit) const {
    const Slot& mask = slots_[slot_index(level_key(row, kMaskLevel))];
    if (!mask.used) return false;
    for (std::uint32_t bits = mask.begin; bits != 0; bits &= bits - 1) {
      const int bit = std::countr_zero(bits);
      // Levels from 31 on share the last bit of the mask.
      for (int level = bit; level <= (bit < 31 ? bit : kUnbounded); ++level) {
        if (visit_level(row, level, reach, visit)) return true;
      }
    }
    return false;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t begin = 0;  // the mask of levels in a row's mask entry
    std::uint32_t end = 0;
    bool used = false;
    double longest = 0;  // the greatest length of the lines of a row and level
  };
  template <typename Visit>
  bool visit_level(std::uint64_t row, int level, const Reach& reach, Visit& visit) const {
    const Slot& slot = slots_[slot_index(level_key(row, level))];
    if (!slot.used) return false;
    const double back = std::min(level_reach(level, row_height_of(row)), slot.longest * kSlack);
    const double from = std::max(reach.left - back, reach.floor);
    const auto first = std::lower_bound(lefts_.begin() + slot.begin, lefts_.begin() + slot.end, from);
    for (auto i = next_present(static_cast<std::uint32_t>(first - lefts_.begin()));
         i < slot.end && lefts_[i] <= reach.right; i = next_present(i + 1)) {
      const LineShape& shape = lines_[i];
      if (ends_after(shape, reach.left) && reach.in_band(centre_y(shape.box)) && visit(i, shape)) {
        return true;
      }
    }
    return false;
  }

  // The slot of the key, or the free slot where it would go.
  [[nodiscard]] std::size_t slot_index(std::uint64_t key) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ULL) >> 20 & mask;; i = (i + 1) & mask) {
      if (!slots_[i].used || slots_[i].key == key) return i;
    }
  }

  // The first entry from `i` on whose line is still as first made; the chains of dropped
  // entries are shortened as they are followed, so a long line's search does not walk again
  // over the pieces it absorbed.
  std::uint32_t next_present(std::uint32_t i) const noexcept {
    std::uint32_t root = i;
    while (skip_[root] != root) root = skip_[root];
    while (skip_[i] != root) i = std::exchange(skip_[i], root);
    return root;
  }

  const std::vector<LineShape>& lines_;
  // The left edges of the entries again, close together: a search finds its start in a row of
  // thousands of lines (a band across a page of dots) from a few lines of memory.
  std::vector<double> lefts_;
  HeightClasses classes_;
  std::vector<Slot> slots_;
  mutable std::vector<std::uint32_t> skip_;  // entry -> itself while present, else onwards
};

// Lines grown by a merge, which the sorted lines cannot hold: per row and level, a list ordered
// by left edge. The lists stay short (the lines of one row and length), so a search reads a few
// neighbouring entries instead of walking a tree node by node at every level of every row.
class GrownLines {
 public:
  void insert(std::uint32_t id, const LineShape& line) {
    const auto place = place_of(line);
    if (!place) return;
    Level& level = level_of(rows_[place->row], place->level);
    const Item item{place->left, right_edge(line.box), centre_y(line.box), id};
    level.items.insert(std::ranges::lower_bound(level.items, item, before), item);
    level.longest = std::max(level.longest, length_of(line));
    classes_.add(class_of(place->row));
    if (places_.size() <= id) {
      places_.resize(id + 1);
      grown_.resize(id + 1, false);
    }
    places_[id] = *place;
    grown_[id] = true;
  }

  void erase(std::uint32_t id) {
    if (id >= grown_.size() || !grown_[id]) return;
    grown_[id] = false;
    const Place& place = places_[id];
    std::vector<Item>& items = level_of(rows_.find(place.row)->second, place.level).items;
    items.erase(std::ranges::lower_bound(items, Item{place.left, 0, 0, id}, before));
  }

  [[nodiscard]] const HeightClasses& classes() const noexcept { return classes_; }

  // Calls `visit(id)` with the lines of the row within reach, until one returns true.
  template <typename Visit>
  bool for_each_in_row(std::uint64_t key, const Reach& reach, Visit& visit) const {
    if (rows_.empty()) return false;
    const auto found = rows_.find(key);
    if (found == rows_.end()) return false;
    for (const Level& level : found->second) {
      const double back = std::min(level_reach(level.level, row_height_of(key)), level.longest * kSlack);
      const double from = std::max(reach.left - back, reach.floor);
      const auto first = std::ranges::lower_bound(level.items, from, std::less<>{}, &Item::left);
      for (auto it = first; it != level.items.end() && it->left <= reach.right; ++it) {
        if (it->right >= reach.left && reach.in_band(it->centre) && visit(it->id)) return true;
      }
    }
    return false;
  }

 private:
  struct Item {
    double left;
    double right;  // open (infinite) for a NaN edge, as the searches take it
    double centre;
    std::uint32_t id;
  };
  struct Level {
    int level;
    std::vector<Item> items;  // by left edge, then id
    double longest = 0;       // of the lines it ever held
  };
  using Row = std::vector<Level>;  // the levels ever held

  static bool before(const Item& a, const Item& b) noexcept { return std::tie(a.left, a.id) < std::tie(b.left, b.id); }

  static Level& level_of(Row& row, int level) {
    for (Level& held : row) {
      if (held.level == level) return held;
    }
    return row.emplace_back(Level{level, {}});
  }

  std::unordered_map<std::uint64_t, Row> rows_;
  std::vector<Place> places_;
  std::vector<bool> grown_;
  HeightClasses classes_;  // ever held
};

// All lines that can merge: those as first made, and those grown since.
class LineGrid {
 public:
  explicit LineGrid(const PlacedLines& placed) : lines_(placed.shapes), first_(placed.shapes, placed.keys) {}

  [[nodiscard]] const FirstLines& first_lines() const noexcept { return first_; }
  [[nodiscard]] const LineShape& shape(std::uint32_t id) const noexcept { return lines_[id]; }

  void erase(std::uint32_t id) {
    first_.drop(id);
    grown_.erase(id);
  }
  void insert_grown(std::uint32_t id) { grown_.insert(id, lines_[id]); }

  // Calls `visit(id, shape)` with every line in the grid (`line` itself included when it is
  // there) that might join `line` or be joined by it.
  template <typename Visit>
  void for_each_near(const LineShape& line, Visit&& visit) const {
    for_each_near(line, reach_around(line), visit);
  }
  // The same within the stretch `reach` only.
  template <typename Visit>
  void for_each_near(const LineShape& line, const Reach& reach, Visit&& visit) const {
    until_near(line, reach, [&](std::uint32_t id, const LineShape& shape) {
      visit(id, shape);
      return false;
    });
  }
  // The same until `visit` returns true; whether one did.
  template <typename Visit>
  bool until_near(const LineShape& line, const Reach& reach, Visit&& visit) const {
    if (!can_merge(line)) return false;
    const auto grown = [&](std::uint32_t id) { return visit(id, lines_[id]); };
    HeightClasses classes = first_.classes();
    classes.add(grown_.classes());
    return for_each_row_near(line, reach, classes, [&](std::uint64_t row, const Reach&) {
      return first_.for_each_in_row(row, reach, visit) || grown_.for_each_in_row(row, reach, grown);
    });
  }

 private:
  const std::vector<LineShape>& lines_;
  FirstLines first_;
  GrownLines grown_;
};

// Rows not known to be clean, smallest first. At the start those are the rows some line joins;
// later, those made doubtful again by a merge. A set of bits with a summary level above it for
// every 64 words below: pushing is setting a bit, and the smallest is found from the top in a
// few steps, where a heap of a million rows went through twenty levels of memory for each.
class DoubtfulRows {
 public:
  DoubtfulRows(const std::vector<std::uint32_t>& initial, std::size_t count) {
    std::size_t words = (count + 63) / 64;
    do {
      levels_.emplace_back(std::max<std::size_t>(words, 1), 0);
      words = (words + 63) / 64;
    } while (levels_.back().size() > 1);
    for (const std::uint32_t row : initial) push(row);
  }

  void push(std::size_t row) {
    for (std::vector<std::uint64_t>& level : levels_) {
      std::uint64_t& word = level[row / 64];
      const bool was_empty = word == 0;
      word |= std::uint64_t{1} << (row % 64);
      if (!was_empty) return;
      row /= 64;
    }
  }

  std::optional<std::size_t> pop() {
    if (levels_.back()[0] == 0) return std::nullopt;
    std::size_t index = 0;
    for (std::size_t l = levels_.size(); l-- > 0;) {
      index = index * 64 + static_cast<std::size_t>(std::countr_zero(levels_[l][index]));
    }
    const std::size_t row = index;
    for (std::vector<std::uint64_t>& level : levels_) {
      std::uint64_t& word = level[index / 64];
      word &= ~(std::uint64_t{1} << (index % 64));
      if (word != 0) break;
      index /= 64;
    }
    return row;
  }

 private:
  std::vector<std::vector<std::uint64_t>> levels_;  // the bits of the rows first, the summaries above
};

// The ranks of the rows that some line joins before any merge, found in the order of places.
std::vector<std::uint32_t> rows_with_partners(const LineGrid& grid, const std::vector<std::uint32_t>& rank) {
  std::vector<std::uint32_t> rows;
  const FirstLines& first = grid.first_lines();
  for (std::uint32_t a = 0; a < first.size(); ++a) {
    const LineShape& shape = grid.shape(a);
    if (grid.until_near(shape, reach_around(shape),
                        [&](std::uint32_t x, const LineShape& other) { return x != a && lines_merge(shape, other); })) {
      rows.push_back(rank[a]);
    }
  }
  return rows;
}

// The glyphs of each line as the single pass made it, copied out beside its place: the lists of
// the lines one line absorbed are then read from where those lines lie, next to it, instead of
// from their places in list order all over memory.
struct PlacedGlyphs {
  std::vector<std::uint32_t> starts;  // of each place, and the end
  std::vector<std::uint32_t> glyphs;

  [[nodiscard]] std::span<const std::uint32_t> of(std::uint32_t place) const noexcept {
    return {glyphs.data() + starts[place], starts[place + 1] - starts[place]};
  }
};

PlacedGlyphs glyphs_by_place(const PageLines& page, const std::vector<std::uint32_t>& rank) {
  PlacedGlyphs placed;
  base::reserve_large(placed.starts, rank.size() + 1);
  base::reserve_large(placed.glyphs, page.glyphs.size());
  for (std::size_t k = 0; k < rank.size(); ++k) {
    // The line record first, then, once it has come, the glyphs it points to.
    prefetch_step(page.lines, rank, k + kPrefetchSteps);
    if (k + kPrefetchSteps / 2 < rank.size()) {
      __builtin_prefetch(page.glyphs.data() + page.lines[rank[k + kPrefetchSteps / 2]].begin);
    }
    placed.starts.push_back(static_cast<std::uint32_t>(placed.glyphs.size()));
    const std::span<const std::uint32_t> own = page.glyphs_of(page.lines[rank[k]]);
    placed.glyphs.insert(placed.glyphs.end(), own.begin(), own.end());
  }
  placed.starts.push_back(static_cast<std::uint32_t>(placed.glyphs.size()));
  return placed;
}

// Which line absorbed which, in order: the glyphs of a line are its own followed by those of
// the lines it absorbed, each with theirs, in the order absorbed. Copying them at every merge
// copied the glyphs of a page-wide line again each time it was absorbed in turn, and spread
// the copies over memory; the lists are put together once at the end instead.
class Absorptions {
 public:
  explicit Absorptions(std::size_t count) : links_(count) {}

  void record(std::uint32_t target, std::uint32_t other) {
    Links& links = links_[target];
    if (links.first_child == kNone) {
      links.first_child = other;
    } else {
      links_[links.last_child].next_sibling = other;
    }
    links.last_child = other;
  }

  // Appends to `out` the glyphs of line `a` (by place): its own, then those of each line it
  // absorbed, with theirs, in the order absorbed.
  void append_glyphs(std::uint32_t a, const PlacedGlyphs& placed, std::vector<std::uint32_t>& out,
                     std::vector<std::uint32_t>& stack) const {
    const auto own = [&](std::uint32_t x) {
      const std::span<const std::uint32_t> glyphs = placed.of(x);
      out.insert(out.end(), glyphs.begin(), glyphs.end());
    };
    own(a);
    stack.assign(1, links_[a].first_child);
    while (!stack.empty()) {
      const std::uint32_t x = stack.back();
      stack.pop_back();
      if (x == kNone) continue;
      own(x);
      stack.push_back(links_[x].next_sibling);
      stack.push_back(links_[x].first_child);
    }
  }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffU;
  struct Links {
    std::uint32_t first_child = kNone;
    std::uint32_t last_child = kNone;
    std::uint32_t next_sibling = kNone;
  };
  std::vector<Links> links_;
};

void absorb(LineShape& target, const LineShape& other) {
  widen(target.box, other.box);
  target.height = std::max(target.height, other.height);
  target.first = std::min(target.first, other.first);
  target.last = std::max(target.last, other.last);
}

// Whether a line grew from `before` to `after` along its band only: the same centre and height,
// finite ends. Then the band and size tests against every other line come out as before, and
// the gap can only shrink; a line whose test turned can only lie beyond an old end, where the
// gap was at least 0.9 heights of the shorter of the two (no less than 0.64 of this height).
// Everywhere else the test is as it was. So the stretches beside the two ends are all a merge
// has to look at again, not the whole band that a page-wide line covers.
bool grew_along_band(const LineShape& before, const LineShape& after) noexcept {
  const auto finite_ends = [](const LineShape& line) {
    return std::isfinite(line.box[0]) && std::isfinite(line.box[2]);
  };
  return finite_ends(before) && finite_ends(after) && before.height == after.height &&
         centre_y(before.box) == centre_y(after.box);
}

// The stretches beside the old ends of a line that grew along its band (see grew_along_band).
std::array<Reach, 2> stretches_beside_ends(const LineShape& before, const LineShape& after) noexcept {
  constexpr double kOldGap = 0.5;  // below 0.9 x 0.64, with room for rounding
  const Reach around = reach_around(after);
  const double h = after.height;
  Reach left_end = around;
  left_end.right = static_cast<double>(before.box[0]) - kOldGap * h;
  Reach right_end = around;
  right_end.floor = static_cast<double>(before.box[2]) + kOldGap * h;
  return {left_end, right_end};
}

// Whether some line's box has its right edge left of its left edge. Boxes are unions, so this
// holds for a merged line only when it held for one before; with none such, a line that lies
// wholly left of a point has its left edge there too, which the stretches rely on.
bool any_reversed(const std::vector<LayoutLine>& lines) noexcept {
  return std::ranges::any_of(lines, [](const LayoutLine& line) { return right_edge(line.box) < left_edge(line.box); });
}

// The lines that join one line, kept between the searches from it: a page-wide line that
// absorbs the pieces of its band one at a time would otherwise test the whole band again for
// each. The kept lines hold every line that joins it now: those found by a full search, less
// those merged since, plus every line that grew since and every line in the stretches beside the
// ends of its own growth that joins it then. Each is tested again when it comes up, so a kept
// line that stopped joining only costs that test; a line that does not join it can only come to
// by one of the two changes, which add it anew. Lines are held by place, in list order: each as
// its rank above its place, so that plain integers order them.
class Joiners {
 public:
  explicit Joiners(const std::vector<std::uint32_t>& rank) : rank_(rank) {}

  // The first line in list order other than `a` that `a` joins, or `none`; lines by place.
  std::size_t first(std::size_t a, const std::vector<LineShape>& lines, const std::vector<bool>& alive,
                    const LineGrid& grid, std::size_t none) {
    const auto joins = [&](std::uint64_t x) {
      const auto place = place_of_ranked(x);
      return place != a && alive[place] && lines_merge(lines[a], lines[place]);
    };
    if (line_ != a) {
      found_.clear();
      std::size_t visited = 0;
      grid.for_each_near(lines[a], [&](std::uint32_t x, const LineShape& other) {
        ++visited;
        if (x != a && lines_merge(lines[a], other)) found_.push_back(ranked(x));
      });
      if (visited < kWorthKeeping) return found_.empty() ? none : place_of_ranked(*std::ranges::min_element(found_));
      std::ranges::sort(found_);
      kept_.swap(found_);
      next_ = 0;
      added_ = {};
      line_ = a;
    }
    while (next_ < kept_.size() && !joins(kept_[next_])) ++next_;
    while (!added_.empty() && !joins(added_.top())) added_.pop();
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    if (next_ < kept_.size()) best = kept_[next_];
    // The kept line after it is most often the one tested next time, after this merge.
    if (next_ + 1 < kept_.size()) {
      __builtin_prefetch(&lines[place_of_ranked(kept_[next_ + 1])]);
      grid.first_lines().prefetch(place_of_ranked(kept_[next_ + 1]));
    }
    if (!added_.empty()) best = std::min(best, added_.top());
    return best == std::numeric_limits<std::uint64_t>::max() ? none : place_of_ranked(best);
  }

  // Takes `found`, every line (by place) that line `a` joins as it is now, in place of a full
  // search.
  void seed(std::size_t a, const std::vector<std::uint32_t>& found) {
    kept_.clear();
    for (const std::uint32_t x : found) kept_.push_back(ranked(x));
    std::ranges::sort(kept_);
    next_ = 0;
    added_ = {};
    line_ = a;
  }

  // Line `grown` absorbed line `gone`.
  void merged(std::size_t grown, std::size_t gone) {
    if (line_ == gone) forget();
    if (line_ != kNone && line_ != grown) added_.push(ranked(static_cast<std::uint32_t>(grown)));
  }
  // A line in the stretches beside the ends of `grown`'s growth that `grown` joins.
  void beside(std::size_t grown, std::uint32_t x) {
    if (line_ == grown) added_.push(ranked(x));
  }

 private:
  static constexpr std::size_t kWorthKeeping = 64;  // lines looked at by a search
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  [[nodiscard]] std::uint64_t ranked(std::uint32_t place) const noexcept {
    return std::uint64_t{rank_[place]} << 32 | place;
  }
  static std::uint32_t place_of_ranked(std::uint64_t x) noexcept { return static_cast<std::uint32_t>(x); }

  void forget() {
    line_ = kNone;
    kept_.clear();
    added_ = {};
  }

  const std::vector<std::uint32_t>& rank_;
  std::size_t line_ = kNone;
  std::vector<std::uint64_t> kept_;  // ascending, from next_ on
  std::size_t next_ = 0;
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> added_;
  std::vector<std::uint64_t> found_;
};

}  // namespace

void merge_lines(PageLines& page) {
  const std::vector<LayoutLine>& lines = page.lines;
  const std::size_t count = lines.size();
  PlacedLines placed = place_lines(lines);
  std::vector<LineShape>& shapes = placed.shapes;
  const std::vector<std::uint32_t>& rank = placed.rank;
  LineGrid grid(placed);
  // Lines are by place from here on, but doubtful rows by rank: the first in list order is next.
  std::vector<bool> alive(count, true);
  DoubtfulRows doubtful(rows_with_partners(grid, rank), count);
  const auto doubt = [&](std::size_t x) { doubtful.push(rank[x]); };
  const bool stretches_suffice = !any_reversed(lines);
  Joiners joiners(rank);
  std::vector<std::uint32_t> a_joins;
  Absorptions absorptions(count);
  while (const std::optional<std::size_t> next = doubtful.pop()) {
    const std::size_t a = placed.place[*next];
    if (!alive[a]) continue;
    const std::size_t b = joiners.first(a, shapes, alive, grid, count);
    if (b == count) continue;  // clean until a line near it changes
    const LineShape before = shapes[a];
    grid.erase(static_cast<std::uint32_t>(a));
    grid.erase(static_cast<std::uint32_t>(b));
    absorb(shapes[a], shapes[b]);
    absorptions.record(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
    alive[b] = false;
    grid.insert_grown(static_cast<std::uint32_t>(a));
    doubt(a);
    joiners.merged(a, b);
    if (stretches_suffice && grew_along_band(before, shapes[a])) {
      for (const Reach& stretch : stretches_beside_ends(before, shapes[a])) {
        grid.for_each_near(shapes[a], stretch, [&](std::uint32_t x, const LineShape& other) {
          if (x == a) return;
          if (lines_merge(other, shapes[a])) doubt(x);
          if (lines_merge(shapes[a], other)) joiners.beside(a, x);
        });
      }
      continue;
    }
    // One search both ways: the lines that now join a, and those a joins, which the search
    // from a when it comes up again would otherwise find a second time.
    a_joins.clear();
    grid.for_each_near(shapes[a], [&](std::uint32_t x, const LineShape& other) {
      if (x == a) return;
      if (lines_merge(other, shapes[a])) doubt(x);
      if (lines_merge(shapes[a], other)) a_joins.push_back(x);
    });
    joiners.seed(a, a_joins);
  }
  // The lines left, in place order, each with its glyphs and those it absorbed in one new list:
  // the lines a line absorbed lie beside it there.
  const PlacedGlyphs own = glyphs_by_place(page, rank);
  std::vector<std::uint32_t> glyphs;
  base::reserve_large(glyphs, page.glyphs.size());
  std::vector<LayoutLine> kept;
  base::reserve_large(kept, count);
  std::vector<std::uint32_t> stack;
  for (std::uint32_t p = 0; p < count; ++p) {
    if (!alive[p]) continue;
    const auto begin = static_cast<std::uint32_t>(glyphs.size());
    absorptions.append_glyphs(p, own, glyphs, stack);
    kept.push_back(LayoutLine{shapes[p], begin, static_cast<std::uint32_t>(glyphs.size()) - begin, rank[p]});
  }
  page.lines = std::move(kept);
  page.glyphs = std::move(glyphs);
}

}  // namespace quirelet::render::layout
