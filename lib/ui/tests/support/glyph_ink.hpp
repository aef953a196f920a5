#pragma once
// The glyphs of a text on a screenshot, read from its ink: within a widget's rectangle, each run
// of columns holding ink is one glyph (or a few touching ones), with its box, how much ink it
// holds and how far its top leans right of its foot. Lets a test tell a text's size, weight and
// slant where the accessibility tree gives only the text and its rectangle.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "window_harness.hpp"

namespace quirelet::ui::testing {

struct GlyphInk {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;  // exclusive
  int y1 = 0;  // exclusive
  // The summed difference from the fill, channels added: bolder strokes hold more.
  long ink = 0;
  // The ink's mean column in the glyph's upper third less that in its lower third, in pixels.
  double lean = 0;
  [[nodiscard]] int width() const { return x1 - x0; }
  [[nodiscard]] int height() const { return y1 - y0; }
};

using Fill = std::array<std::uint8_t, 4>;

// How much a pixel differs from the fill, channels added, or 0 when by no more than `floor`.
inline int ink_at(const Picture& shot, const Fill& fill, int floor, int x, int y) {
  const auto p = shot.at(x, y);
  const int d = std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]);
  return d > floor ? d : 0;
}

// The ink of columns [x0, x1) within rows [y0, y1), taken as one mark.
inline GlyphInk measure_ink(const Picture& shot, const Fill& fill, int floor, int x0, int y0, int x1, int y1) {
  GlyphInk g{.x0 = x0, .y0 = y1, .x1 = x1, .y1 = y0};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (const int d = ink_at(shot, fill, floor, x, y); d > 0) {
        g.y0 = std::min(g.y0, y);
        g.y1 = std::max(g.y1, y + 1);
        g.ink += d;
      }
    }
  }
  if (g.ink == 0) return GlyphInk{.x0 = x0, .y0 = y0, .x1 = x0, .y1 = y0};
  const auto mean_column = [&](int from, int to) {
    double sum = 0;
    double weight = 0;
    for (int y = from; y < to; ++y) {
      for (int x = x0; x < x1; ++x) {
        const int d = ink_at(shot, fill, floor, x, y);
        sum += static_cast<double>(d) * x;
        weight += d;
      }
    }
    return weight > 0 ? sum / weight : 0.0;
  };
  const int third = std::max(1, g.height() / 3);
  g.lean = mean_column(g.y0, g.y0 + third) - mean_column(g.y1 - third, g.y1);
  return g;
}

// The colour most pixels of [x0, x1) × [y0, y1) have: the fill a text is drawn on.
inline Fill most_common_colour(const Picture& shot, int x0, int y0, int x1, int y1) {
  std::map<std::uint32_t, int> counts;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = shot.at(x, y);
      ++counts[(std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]];
    }
  }
  const auto most = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; });
  if (most == counts.end()) return shot.at(x0, y0);
  return {static_cast<std::uint8_t>(most->first >> 16), static_cast<std::uint8_t>(most->first >> 8),
          static_cast<std::uint8_t>(most->first), 255};
}

// The glyphs inside [x0, x1) × [y0, y1), left to right. The fill is the rectangle's most common
// colour unless given; a pixel is ink when its channels differ from the fill by more than
// `floor` together.
inline std::vector<GlyphInk> glyph_inks(const Picture& shot, int x0, int y0, int x1, int y1, int floor = 120,
                                        std::optional<Fill> given_fill = std::nullopt) {
  const Fill fill = given_fill.value_or(most_common_colour(shot, x0, y0, x1, y1));
  const auto column_inked = [&](int x) {
    for (int y = y0; y < y1; ++y) {
      if (ink_at(shot, fill, floor, x, y) > 0) return true;
    }
    return false;
  };
  std::vector<GlyphInk> glyphs;
  for (int x = x0; x < x1;) {
    if (!column_inked(x)) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < x1 && column_inked(x)) ++x;
    glyphs.push_back(measure_ink(shot, fill, floor, from, y0, x, y1));
  }
  return glyphs;
}

// All the ink inside [x0, x1) × [y0, y1) as one mark, on the rectangle's most common colour: a
// whole word's box, weight and lean.
inline GlyphInk text_ink(const Picture& shot, int x0, int y0, int x1, int y1, int floor = 120) {
  return measure_ink(shot, most_common_colour(shot, x0, y0, x1, y1), floor, x0, y0, x1, y1);
}

}  // namespace quirelet::ui::testing
