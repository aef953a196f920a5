#include "quirelet/render/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "float_order.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "quirelet/base/radix_sort.hpp"
#include "text_layout_parts.hpp"
#include "text_scripts.hpp"

namespace quirelet::render {
namespace {

using layout::Box;
using layout::LayoutLine;

// Glyph height, kept away from zero so that ratios and tolerances stay meaningful.
float glyph_height(const TextChar& g) noexcept {
  return std::fmax(g.y1 - g.y0, 0.1F);
}
float centre_y(float y0, float y1) noexcept {
  return (y0 + y1) / 2;
}
Box box_of(const TextChar& g) noexcept {
  return {g.x0, g.y0, g.x1, g.y1};
}
// A second showing of `first` covers most of its width. The characters of one glyph whose text
// holds several (a whole word mapped to one glyph) lie side by side in slices of its cell and
// may be narrower than the position tolerance; they never overlap, so they are not doubles.
bool covers(const TextChar& first, const TextChar& again) noexcept {
  const float overlap = std::fmin(first.x1, again.x1) - std::fmax(first.x0, again.x0);
  return overlap >= 0.5F * std::fmin(first.x1 - first.x0, again.x1 - again.x0);
}

// Fake bold and fill-and-stroke text hand the same glyph again at (almost) the same place;
// the look-back is short so that the pass stays linear.
std::vector<TextChar> drop_doubled_glyphs(std::vector<TextChar> glyphs) {
  constexpr std::size_t kLookBack = 4;
  std::vector<bool> kept(glyphs.size(), true);
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    const TextChar& g = glyphs[i];
    const float tol = 0.2F * glyph_height(g);
    const std::size_t stop = i >= kLookBack ? i - kLookBack : 0;
    for (std::size_t j = i; j-- > stop;) {
      if (!kept[j]) continue;
      const TextChar& other = glyphs[j];
      // The places first: they rarely match, and comparing them costs less than the texts.
      if (std::fabs(other.x0 - g.x0) < tol && std::fabs(other.y0 - g.y0) < tol && other.text == g.text &&
          covers(other, g)) {
        kept[i] = false;
        break;
      }
    }
  }
  // In place: a second list as long as a page of a million glyphs is memory fetched anew.
  std::size_t out = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (!kept[i]) continue;
    if (out != i) glyphs[out] = std::move(glyphs[i]);
    ++out;
  }
  glyphs.resize(out);
  return glyphs;
}

// What the steps after the grouping read of a glyph, taken once in content order: they visit the
// glyphs line by line, in no order in memory on a large page, and asked the texts every time.
struct GlyphFacts {
  float x0 = 0;
  float x1 = 0;
  bool right_to_left = false;
  bool whitespace = false;
  bool cjk = false;
  bool touching = false;
  bool dot = false;  // the text is one full stop: a leader's dot
};

std::vector<GlyphFacts> facts_of(const std::vector<TextChar>& glyphs) {
  std::vector<GlyphFacts> facts;
  base::reserve_large(facts, glyphs.size());
  for (const TextChar& g : glyphs) {
    facts.push_back(GlyphFacts{g.x0, g.x1, holds_right_to_left(g.text), is_whitespace_only(g.text), holds_cjk(g.text),
                               holds_touching_script(g.text), g.text == "."});
  }
  return facts;
}

// One pass in content order; a glyph can only join the line made last, so each line's glyphs
// follow one another in the list.
layout::PageLines build_lines(const std::vector<TextChar>& glyphs) {
  layout::PageLines page;
  base::reserve_large(page.glyphs, glyphs.size());
  page.glyphs.resize(glyphs.size());
  std::iota(page.glyphs.begin(), page.glyphs.end(), std::uint32_t{0});
  std::vector<LayoutLine>& lines = page.lines;
  base::reserve_large(lines, glyphs.size());
  for (std::uint32_t s = 0; s < glyphs.size(); ++s) {
    const TextChar& g = glyphs[s];
    const float hs = glyph_height(g);
    if (!lines.empty()) {
      LayoutLine& line = lines.back();
      const TextChar& r = glyphs[line.last];
      const float m = std::fmin(glyph_height(r), hs);
      const bool near = g.x0 - r.x1 < 3 * m;
      const bool same_band = std::fabs(centre_y(g.y0, g.y1) - centre_y(r.y0, r.y1)) < 0.5F * m;
      const bool no_jump_back = g.x0 > r.x0 - 2 * m;
      if (near && same_band && no_jump_back) {
        ++line.count;
        layout::widen(line.box, box_of(g));
        line.height = std::max(line.height, hs);
        line.last = s;
        continue;
      }
    }
    lines.push_back(LayoutLine{{box_of(g), hs, s, s}, s, 1, static_cast<std::uint32_t>(lines.size())});
  }
  return page;
}

// The lines by ascending top edge, lines of one top edge in list order. The merge hands them
// over in an order of their places, close to top order: sorted from there, the steps that take
// them top to bottom read them nearly in memory order, and the few runs of equal tops are put
// in list order afterwards by their ranks.
std::vector<std::uint32_t> lines_by_top(const std::vector<LayoutLine>& lines, std::vector<std::uint64_t>& keyed,
                                        std::vector<std::uint64_t>& scratch) {
  std::vector<std::uint32_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  layout::stable_sort_by_float(order, [&](std::uint32_t l) { return lines[l].box[1]; }, keyed, scratch);
  std::vector<std::uint64_t> tied;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && layout::float_order_of(keyed[end]) == layout::float_order_of(keyed[i])) ++end;
    if (end - i > 1) {
      tied.clear();
      for (std::size_t k = i; k < end; ++k) tied.push_back(std::uint64_t{lines[order[k]].rank} << 32 | order[k]);
      base::radix_sort(tied, [](std::uint64_t entry) { return static_cast<std::uint32_t>(entry >> 32); }, scratch);
      for (std::size_t k = i; k < end; ++k) order[k] = static_cast<std::uint32_t>(tied[k - i]);
    }
    i = end;
  }
  return order;
}

using GlyphOrder = std::span<const std::uint32_t>;

// The working lists of the steps per line, kept from one line to the next: a page of many
// lines made and dropped them again for each.
struct LineScratch {
  std::vector<std::uint32_t> run_end;
  std::vector<float> gaps;
  std::vector<float> leader_gaps;
};

// Glyphs of right-to-left scripts are usually stored in visual order; a run of them (a single
// whitespace glyph between two of them included) is reversed into logical order. `run_end`
// gets, for each position in x order, the end (exclusive) of the reversed run it belongs to,
// or the position plus one outside runs.
void right_to_left_runs(const std::vector<GlyphFacts>& glyphs, GlyphOrder by_x, std::vector<std::uint32_t>& run_end) {
  run_end.resize(by_x.size());
  const auto rtl = [&](std::size_t k) { return glyphs[by_x[k]].right_to_left; };
  std::size_t i = 0;
  while (i < by_x.size()) {
    std::size_t j = i + 1;
    if (rtl(i)) {
      while (j < by_x.size()) {
        if (rtl(j) || (glyphs[by_x[j]].whitespace && j + 1 < by_x.size() && rtl(j + 1))) {
          ++j;
        } else {
          break;
        }
      }
    }
    for (std::size_t k = i; k < j; ++k) run_end[k] = static_cast<std::uint32_t>(j);
    i = j;
  }
}

// The word-space threshold: the gap at the lower third of the sorted gaps (letter spacing on
// most lines) plus a fraction of the line height. Gaps between two dots are left out while
// other gaps remain: on a contents line the dots of a leader outnumber the letters, and their
// wide spacing taken as letter spacing would swallow every word space of the entry.
float space_threshold(const std::vector<GlyphFacts>& glyphs, GlyphOrder by_x, float height, LineScratch& scratch) {
  float typical = 0;
  if (by_x.size() >= 2) {
    std::vector<float>& gaps = scratch.gaps;
    std::vector<float>& leader_gaps = scratch.leader_gaps;
    gaps.clear();
    leader_gaps.clear();
    gaps.reserve(by_x.size() - 1);
    for (std::size_t k = 1; k < by_x.size(); ++k) {
      const GlyphFacts& p = glyphs[by_x[k - 1]];
      const GlyphFacts& c = glyphs[by_x[k]];
      (p.dot && c.dot ? leader_gaps : gaps).push_back(c.x0 - p.x1);
    }
    if (gaps.empty()) gaps.swap(leader_gaps);
    // Only the value at the lower third counts, and keys equal in the total order are equal
    // bits, so selecting it gives what sorting all gaps of a long line gave.
    const auto third = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 3);
    std::ranges::nth_element(gaps, third, float_total_less);
    typical = std::fmax(*third, 0.0F);
  }
  return typical + 0.15F * height;
}

// Space flags indexed by glyph. A due space is put on the glyph that follows the gap in the
// emitting order: the right neighbour, or inside a reversed run the left one; at the left edge
// of a run, the run's first glyph in logical order (its rightmost).
void mark_spaces(const std::vector<GlyphFacts>& glyphs, GlyphOrder by_x, float height, LineScratch& scratch,
                 std::vector<bool>& space) {
  const float threshold = space_threshold(glyphs, by_x, height, scratch);
  const std::vector<std::uint32_t>& run_end = scratch.run_end;
  for (std::size_t k = 1; k < by_x.size(); ++k) {
    const GlyphFacts& p = glyphs[by_x[k - 1]];
    const GlyphFacts& c = glyphs[by_x[k]];
    const float gap = c.x0 - p.x1;
    const bool cjk_pair = p.cjk && c.cjk && gap < 0.5F * height;
    const bool touching = p.touching || c.touching;
    const bool due =
        !cjk_pair && gap > threshold && (!touching || gap >= 0.6F * height) && !p.whitespace && !c.whitespace;
    if (!due) continue;
    const bool inside_run = run_end[k - 1] == run_end[k];
    space[by_x[inside_run ? k - 1 : run_end[k] - 1]] = true;
  }
}

// Appends the glyph indices in emitting order: x order with every right-to-left run reversed.
void append_in_emitting_order(GlyphOrder by_x, const std::vector<std::uint32_t>& run_end,
                              std::vector<std::uint32_t>& emitted) {
  const std::size_t start = emitted.size();
  emitted.insert(emitted.end(), by_x.begin(), by_x.end());
  for (std::size_t i = 0; i < by_x.size(); i = run_end[i]) {
    std::reverse(emitted.begin() + static_cast<std::ptrdiff_t>(start + i),
                 emitted.begin() + static_cast<std::ptrdiff_t>(start + run_end[i]));
  }
}

}  // namespace

PageText layout_text_lines(std::vector<TextChar> input) {
  std::vector<TextChar> glyphs = drop_doubled_glyphs(std::move(input));
  PageText result;
  if (glyphs.empty()) return result;

  layout::PageLines page = build_lines(glyphs);
  layout::merge_lines(page);
  const std::vector<LayoutLine>& lines = page.lines;
  const std::vector<GlyphFacts> facts = facts_of(glyphs);
  std::vector<std::uint64_t> keyed;
  std::vector<std::uint64_t> scratch;
  for (const LayoutLine& line : lines) {
    layout::stable_sort_by_float(page.glyphs_of(line), [&](std::uint32_t g) { return facts[g].x0; }, keyed, scratch);
  }
  const std::vector<std::uint32_t> line_order = lines_by_top(lines, keyed, scratch);

  const layout::LayoutBlocks blocks = layout::build_blocks(lines, line_order);
  std::vector<bool> space(glyphs.size(), false);
  std::vector<std::uint32_t> emitted;
  base::reserve_large(emitted, glyphs.size());
  base::reserve_large(result.line_ids, glyphs.size());
  result.space_before.reserve(glyphs.size());
  // The lines in reading order, so that the walk through them can ask for them ahead.
  std::vector<std::uint32_t> reading;
  reading.reserve(lines.size());
  for (const std::uint32_t b : layout::order_blocks(blocks.boxes)) {
    const layout::LayoutBlock block = blocks.block(b);
    reading.insert(reading.end(), block.lines.begin(), block.lines.end());
  }
  LineScratch line_scratch;
  std::uint32_t line_id = 0;
  for (std::size_t r = 0; r < reading.size(); ++r) {
    layout::prefetch_step(lines, reading, r + layout::kPrefetchSteps);
    const LayoutLine& line = lines[reading[r]];
    const GlyphOrder by_x = page.glyphs_of(line);
    if (by_x.size() == 1) {  // nothing to reverse or space: most lines of a plot's dots
      emitted.push_back(by_x.front());
      result.line_ids.push_back(line_id++);
      result.space_before.push_back(false);
      continue;
    }
    right_to_left_runs(facts, by_x, line_scratch.run_end);
    mark_spaces(facts, by_x, line.height, line_scratch, space);
    const std::size_t start = emitted.size();
    append_in_emitting_order(by_x, line_scratch.run_end, emitted);
    for (std::size_t k = start; k < emitted.size(); ++k) {
      result.line_ids.push_back(line_id);
      result.space_before.push_back(k > start && space[emitted[k]]);
    }
    ++line_id;
  }
  base::reserve_large(result.chars, emitted.size());
  for (std::size_t k = 0; k < emitted.size(); ++k) {
    layout::prefetch_step(glyphs, emitted, k + layout::kPrefetchSteps);
    result.chars.push_back(std::move(glyphs[emitted[k]]));
  }
  return result;
}

}  // namespace quirelet::render
