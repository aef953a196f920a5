// A solid colour composited through a row of coverage, four pixels at a time, against the rule
// worked out channel by channel: the colour times the coverage / 255, then source over, each
// product divided by 255 with pixman's rounding and the sum clamped at 255. Rows of every
// length up to a few steps, at every start within a step, so the tails are covered too.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "../src/coverage_row.hpp"

namespace quirelet::pdf_raster {
namespace {

// a * b / 255 rounded as pixman rounds it.
std::uint32_t times(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

std::uint32_t expected_pixel(std::uint32_t source, std::uint32_t coverage, std::uint32_t under) {
  if (coverage == 0) return under;
  const std::uint32_t keep = 255 - times(source >> 24, coverage);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t top = times((source >> shift) & 0xFF, coverage);
    const std::uint32_t sum = top + times((under >> shift) & 0xFF, keep);
    out |= std::min<std::uint32_t>(sum, 255) << shift;
  }
  return out;
}

// Deterministic bytes for pixels and coverages.
struct Bytes {
  std::uint32_t state = 12345;
  std::uint32_t next() {
    state = state * 1103515245U + 12345U;
    return state >> 8;
  }
};

struct SourceCase {
  const char* name;
  std::uint32_t source;
};

constexpr std::array kSources{
    SourceCase{"opaque black", 0xFF000000U},       SourceCase{"opaque colour", 0xFF3A80F1U},
    SourceCase{"opaque white", 0xFFFFFFFFU},       SourceCase{"half transparent", 0x80402010U},
    SourceCase{"nearly transparent", 0x01010000U}, SourceCase{"nearly opaque", 0xFEFE7F01U},
};

// Coverage patterns of a row: blank and full runs take their own shortcuts.
enum class Pattern { Blank, Full, Ramp, Mixed, EdgesOnly };

std::uint8_t coverage_at(Pattern pattern, int i, Bytes& bytes) {
  switch (pattern) {
    case Pattern::Blank: return 0;
    case Pattern::Full: return 255;
    case Pattern::Ramp: return static_cast<std::uint8_t>(i * 37);
    case Pattern::Mixed: {
      const std::uint32_t pick = bytes.next();
      return static_cast<std::uint8_t>(pick % 3 == 0 ? 0 : pick % 3 == 1 ? 255 : pick >> 8);
    }
    case Pattern::EdgesOnly: return static_cast<std::uint8_t>(i % 4 == 0 ? 0x9C : i % 4 == 3 ? 0x21 : 255);
  }
  return 0;
}

TEST(CoverageRow, MatchesTheRuleForEveryLengthAndStart) {
  // Under pixels valid premultiplied and not (a channel above alpha), the latter making the
  // clamp at 255 matter.
  constexpr int kGuard = 4;
  for (const auto& source : kSources) {
    for (const Pattern pattern : {Pattern::Blank, Pattern::Full, Pattern::Ramp, Pattern::Mixed, Pattern::EdgesOnly}) {
      for (int start = 0; start < 4; ++start) {
        for (int count = 0; count <= 19; ++count) {
          Bytes bytes;
          std::vector<std::uint32_t> pixels(static_cast<std::size_t>(start + count + kGuard));
          for (auto& p : pixels) p = bytes.next() | (bytes.next() << 24);
          std::vector<std::uint8_t> coverage(pixels.size());
          for (int i = 0; i < count; ++i)
            coverage[static_cast<std::size_t>(start + i)] = coverage_at(pattern, i, bytes);
          std::vector<std::uint32_t> expected = pixels;
          for (int i = start; i < start + count; ++i) {
            expected[std::size_t(i)] = expected_pixel(source.source, coverage[std::size_t(i)], pixels[std::size_t(i)]);
          }
          auto fast = pixels;
          composite_coverage_row(fast.data() + start, coverage.data() + start, count, source.source);
          auto plain = pixels;
          composite_coverage_scalar(plain.data() + start, coverage.data() + start, count, source.source);
          ASSERT_EQ(fast, expected) << source.name << " pattern " << static_cast<int>(pattern) << " start " << start
                                    << " count " << count;
          ASSERT_EQ(plain, expected) << source.name << " pattern " << static_cast<int>(pattern) << " start " << start
                                     << " count " << count;
        }
      }
    }
  }
}

TEST(CoverageRow, EveryCoverageOverEveryAlphaOfTheUnderPixel) {
  for (const auto& source : kSources) {
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
      // One pixel per coverage, all under pixels of this alpha with channels around it.
      std::vector<std::uint32_t> pixels(256);
      std::vector<std::uint8_t> coverage(256);
      for (std::uint32_t c = 0; c < 256; ++c) {
        coverage[c] = static_cast<std::uint8_t>(c);
        const std::uint32_t channel = (alpha * c) / 255;
        pixels[c] = (alpha << 24) | (channel << 16) | ((255 - c) * alpha / 255 << 8) | (c & alpha);
      }
      auto fast = pixels;
      composite_coverage_row(fast.data(), coverage.data(), 256, source.source);
      for (std::uint32_t c = 0; c < 256; ++c) {
        ASSERT_EQ(fast[c], expected_pixel(source.source, c, pixels[c]))
            << source.name << " alpha " << alpha << " coverage " << c;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster
