// The merging of line pieces against the rule read plainly (scan the pairs in list order, merge
// the first pair that joins, start again), on small pages of many shapes; and a large page of
// dots on one page, whose lines chain across the page, against its reading as saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../src/text_layout_parts.hpp"
#include "quirelet/render/text_layout.hpp"
#include "synthetic_pages.hpp"

namespace quirelet::render::layout {
namespace {

// A line of the plain scan, with its own list of glyphs.
struct ScanLine {
  LineShape shape;
  std::vector<std::uint32_t> glyphs;
};

// The rule as written: quadratic per merge, so only for small pages.
std::vector<ScanLine> merged_by_scan(const PageLines& page) {
  std::vector<ScanLine> lines;
  for (const LayoutLine& line : page.lines) {
    const auto glyphs = page.glyphs_of(line);
    lines.push_back(ScanLine{line, {glyphs.begin(), glyphs.end()}});
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t a = 0; a < lines.size() && !merged; ++a) {
      for (std::size_t b = 0; b < lines.size() && !merged; ++b) {
        if (a == b || !lines_merge(lines[a].shape, lines[b].shape)) continue;
        ScanLine& target = lines[a];
        const ScanLine& other = lines[b];
        target.glyphs.insert(target.glyphs.end(), other.glyphs.begin(), other.glyphs.end());
        widen(target.shape.box, other.shape.box);
        target.shape.height = std::max(target.shape.height, other.shape.height);
        target.shape.first = std::min(target.shape.first, other.shape.first);
        target.shape.last = std::max(target.shape.last, other.shape.last);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
        merged = true;
      }
    }
  }
  return lines;
}

// The shapes of pages the merge must get right: pieces that chain along their bands into long
// lines (a strip, a dense square), heights of several classes, long pieces whose gaps fall
// between the line and the column limits, and boxes with infinite, NaN or reversed edges.
// The strips make long lines whose searches keep the lines that join them. Pieces of one height
// (dots) move a line's top or bottom edge, and so its centre, at almost every merge; pieces of
// nearly one height raise a line's height as taller ones join.
struct PageShape {
  const char* name;
  float width;
  float height;
  float tall_share;            // share of pieces four times as high
  float long_share;            // share of pieces up to 80 wide
  float odd_share;             // share of pieces with an edge infinite or NaN
  float reversed_share;        // share of pieces whose right edge lies left of the left one
  float height_spread = 1.5F;  // heights from 1 to 1 + this
};

PageLines pieces(const PageShape& shape, std::size_t count, std::uint64_t seed) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  synthetic::Lcg lcg(seed);
  PageLines page;
  std::uint32_t glyph = 0;
  for (std::size_t i = 0; i < count; ++i) {
    float h = 1.0F + shape.height_spread * lcg.unit();
    if (lcg.unit() < shape.tall_share) h *= 4;
    const float w = lcg.unit() < shape.long_share ? 80.0F * lcg.unit() : 0.5F + 2.0F * lcg.unit();
    const float x = shape.width * lcg.unit();
    const float y = shape.height * lcg.unit();
    Box box{x, y, x + w, y + h};
    if (lcg.unit() < shape.odd_share) {
      const std::size_t edge = lcg.next() % 4;
      const bool open = lcg.next() % 2 == 0;
      box[edge] = edge == 0 ? (open ? -kInf : nan) : edge == 2 ? (open ? kInf : nan) : (open ? kInf : nan);
    }
    if (lcg.unit() < shape.reversed_share) box[2] = box[0] - 1;
    // Pieces of several glyphs, some far apart in content order (the column test counts them).
    const std::uint32_t glyphs = 1 + lcg.next() % 3;
    const std::uint32_t first = glyph + (lcg.unit() < 0.2F ? 150 : 0);
    page.lines.push_back(
        LayoutLine{{box, h, first, first + glyphs - 1}, static_cast<std::uint32_t>(page.glyphs.size()), glyphs});
    for (std::uint32_t g = 0; g < glyphs; ++g) page.glyphs.push_back(first + g);
    glyph = first + glyphs;
  }
  return page;
}

TEST(TextLineMerge, AsThePlainScanOnPagesOfManyShapes) {
  const PageShape shapes[] = {
      {"one strip along a band", 80, 1, 0, 0, 0, 0},
      {"a strip of several heights", 80, 2, 0.3F, 0, 0, 0},
      {"a strip with long pieces", 150, 1.5F, 0.1F, 0.2F, 0, 0},
      {"a strip with open edges", 80, 1, 0.1F, 0.1F, 0.05F, 0},
      {"a strip with reversed pieces", 80, 1, 0, 0, 0, 0.05F},
      {"a dense square", 25, 25, 0, 0, 0, 0},
      {"long pieces", 300, 20, 0.1F, 0.3F, 0, 0},
      {"reversed and open edges", 60, 20, 0.1F, 0.1F, 0.08F, 0.02F},
      {"dots along a strip", 60, 2, 0, 0, 0, 0, 0},
      {"dots over a square", 20, 20, 0, 0, 0, 0, 0},
      {"dots with long pieces and open edges", 100, 3, 0, 0.1F, 0.03F, 0, 0},
      {"a strip where slightly taller pieces join", 80, 1.5F, 0, 0.1F, 0, 0, 0.3F},
      {"a square where slightly taller pieces join", 25, 25, 0, 0, 0, 0, 0.3F},
  };
  for (const PageShape& shape : shapes) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      PageLines page = pieces(shape, 600, seed);
      const std::vector<ScanLine> expected = merged_by_scan(page);
      merge_lines(page);
      std::ranges::sort(page.lines, {}, &LayoutLine::rank);
      ASSERT_EQ(page.lines.size(), expected.size()) << shape.name << ", seed " << seed;
      for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const LayoutLine& got = page.lines[i];
        const LineShape& want = expected[i].shape;
        const auto got_glyphs = page.glyphs_of(got);
        ASSERT_EQ(std::vector<std::uint32_t>(got_glyphs.begin(), got_glyphs.end()), expected[i].glyphs)
            << shape.name << ", seed " << seed << ", line " << i;
        for (int k = 0; k < 4; ++k) {
          ASSERT_TRUE(got.box[k] == want.box[k] || (std::isnan(got.box[k]) && std::isnan(want.box[k])))
              << shape.name << ", seed " << seed << ", line " << i << ", edge " << k;
        }
        ASSERT_EQ(got.first, want.first);
        ASSERT_EQ(got.last, want.last);
      }
    }
  }
}

// 100,000 dots 1.5 pt across, in no order, on a square of 200 pt: the pieces of each band chain
// into lines across the whole page. The reading (each dot's number and its line, in reading
// order) is summed up by its count of lines and a hash; both were taken from the layout as it
// searched the whole band again after every merge.
TEST(TextLineMerge, DotsOnOnePageReadAsSaved) {
  constexpr std::uint32_t kSavedLines = 1824;
  constexpr std::uint64_t kSavedHash = 1898643844492341950ULL;
  std::vector<TextChar> page = synthetic::dots(100000, 200.0F, 11);
  for (std::size_t i = 0; i < page.size(); ++i) page[i].text = std::to_string(i);
  const PageText text = layout_text_lines(std::move(page));
  ASSERT_EQ(text.chars.size(), 100000U);
  std::uint64_t hash = 1469598103934665603ULL;
  const auto mix = [&hash](std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      hash ^= (value >> (8 * byte)) & 0xFFU;
      hash *= 1099511628211ULL;
    }
  };
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    mix(std::stoull(text.chars[i].text));
    mix(text.line_ids[i]);
    mix(text.space_before[i] ? 1 : 0);
  }
  EXPECT_EQ(text.line_ids.back() + 1, kSavedLines);
  EXPECT_EQ(hash, kSavedHash);
}

}  // namespace
}  // namespace quirelet::render::layout
