// The pairwise tests that group the page text: which line pieces are one line, which block takes
// a line next, and which block is read before the topmost one. The grouping steps decide with
// these alone, so that a faster search for candidates cannot change what is grouped.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "text_layout_parts.hpp"

namespace quirelet::render::layout {
namespace {

float centre_y(float y0, float y1) noexcept {
  return (y0 + y1) / 2;
}

// Glyphs shown between two lines in content order; 0 when their spans interleave.
std::size_t glyphs_between(const LineShape& a, const LineShape& b) noexcept {
  if (b.first > a.last) return b.first - a.last;
  if (a.first > b.last) return a.first - b.last;
  return 0;
}

}  // namespace

void widen(Box& box, const Box& other) noexcept {
  box = {std::fmin(box[0], other[0]), std::fmin(box[1], other[1]), std::fmax(box[2], other[2]),
         std::fmax(box[3], other[3])};
}

// Pieces of one line may lie up to 1.2 heights apart (a formula, a number set apart). A gap of
// 0.9 heights or more between two long pieces that were shown far apart in the content is a
// column gutter instead (two-column pages often leave only 10 pt), and merging there would
// interleave the columns line by line.
bool lines_merge(const LineShape& a, const LineShape& b) noexcept {
  constexpr float kMergeGap = 1.2F;            // heights
  constexpr float kGutterGap = 0.9F;           // heights; at least this much may separate columns
  constexpr float kColumnWidth = 6.0F;         // heights; narrower pieces are never a column's line
  constexpr std::size_t kNearInContent = 100;  // glyphs shown between pieces of one line
  const float h = std::fmin(a.height, b.height);
  const bool same_band = std::fabs(centre_y(a.box[1], a.box[3]) - centre_y(b.box[1], b.box[3])) < 0.3F * h;
  const bool similar_size = std::fabs(a.height / b.height - 1) < 0.35F;
  const float gap = std::max(b.box[0] - a.box[2], a.box[0] - b.box[2]);
  if (!same_band || !similar_size || !(gap < kMergeGap * h)) return false;
  if (gap < kGutterGap * h) return true;
  const float narrower = std::fmin(a.box[2] - a.box[0], b.box[2] - b.box[0]);
  return narrower < kColumnWidth * h || glyphs_between(a, b) < kNearInContent;
}

bool block_accepts(const Box& block, const LineShape& last, const LineShape& line) noexcept {
  const float gap = line.box[1] - last.box[3];
  const bool not_above = gap > -0.5F * last.height;
  const bool not_far_below = gap < 1.1F * std::fmax(last.height, line.height);
  const float overlap = std::fmin(line.box[2], block[2]) - std::fmax(line.box[0], block[0]);
  const float narrower = std::fmin(line.box[2] - line.box[0], block[2] - block[0]);
  const bool overlaps = overlap > 0.3F * std::fmax(narrower, 1.0F);
  const bool similar_size = std::fabs(last.height / line.height - 1) < 0.6F;
  return not_above && not_far_below && overlaps && similar_size;
}

// A column is read before the column to its right even when the right one starts a little
// higher.
bool read_before_top(const Box& c, const Box& t) noexcept {
  const bool left_of = c[2] <= t[0] + 1.0F;
  const float overlap = std::fmin(c[3], t[3]) - std::fmax(c[1], t[1]);
  const bool beside = overlap > 0.5F * std::fmin(c[3] - c[1], t[3] - t[1]);
  return left_of && beside;
}

}  // namespace quirelet::render::layout
