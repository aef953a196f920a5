/*
 * Checks that the AVX2 conversion of CMYK bytes to RGB gives byte for byte what the one-pixel
 * lookup gives. Named runs of four-byte pixels come from one seeded generator; the first test
 * sends each through both paths into separate buffers and reports the first pixel that differs.
 * The second test passes lengths that do not fit together and expects refusals. The lane path is
 * called only after cmyk_lanes_available has returned true.
 */
#include "../src/cmyk_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quirelet::pdf_interpret {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct InkRun {
  std::string name;
  Bytes inks;
};

void put(Bytes& inks, std::array<std::uint8_t, 4> ink) {
  inks.insert(inks.end(), ink.begin(), ink.end());
}

std::array<std::uint8_t, 4> random_ink(std::mt19937& random) {
  const std::uint32_t v = random();
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// The bytes on either side of each grid node, where a lane's cell and rest change.
std::vector<std::uint8_t> node_borders() {
  std::vector<std::uint8_t> values;
  for (std::size_t node = 0; node < detail::kCmykTablePoints; ++node) {
    // Integer division rounds down, but the first node still lands on 0 and the last exactly on
    // 255.
    const std::size_t at = node * 255 / (detail::kCmykTablePoints - 1);
    values.push_back(std::uint8_t(at));
    // The last node is at 255, and 256 would wrap to 0 in a byte and repeat the first value.
    if (at < 255) values.push_back(std::uint8_t(at + 1));
  }
  return values;
}

std::vector<InkRun> ink_runs() {
  // The fixed seed makes a failure repeatable. The runs share this generator, so a draw added to
  // one changes the pixels of those after it.
  std::mt19937 random(20270102);
  std::vector<InkRun> runs;
  InkRun alone{"every byte of each ink alone, then over random others", {}};
  for (std::size_t ink = 0; ink < 4; ++ink)
    for (std::size_t v = 0; v < 256; ++v) {
      std::array<std::uint8_t, 4> pixel{};
      pixel[ink] = std::uint8_t(v);
      put(alone.inks, pixel);
      pixel = random_ink(random);
      // Overwrites one random byte, so the same ink value is met among other inks as well as
      // alone.
      pixel[ink] = std::uint8_t(v);
      put(alone.inks, pixel);
    }
  runs.push_back(std::move(alone));
  // Rests that tie decide between tetrahedra, and the last byte sits on the far node.
  InkRun borders{"cell borders, ties and 255 over four cyan values", {}};
  const std::vector<std::uint8_t> values = node_borders();
  for (const std::uint8_t c : {0, 16, 128, 255})
    for (const std::uint8_t m : values)
      for (const std::uint8_t y : values)
        for (const std::uint8_t k : values) put(borders.inks, {c, m, y, k});
  runs.push_back(std::move(borders));
  InkRun scattered{"random pixels", {}};
  for (std::size_t i = 0; i < (std::size_t{1} << 21); ++i) put(scattered.inks, random_ink(random));
  runs.push_back(std::move(scattered));
  InkRun repeats{"runs of equal pixels around eight long", {}};
  // One round is 146 pixels, two more than a multiple of eight, so the next round meets the groups
  // of eight at another offset.
  for (std::size_t round = 0; round < 200; ++round)
    for (const std::size_t length : {1, 3, 5, 7, 8, 9, 11, 13, 15, 17, 2, 6, 10, 16, 23}) {
      const std::array<std::uint8_t, 4> pixel = random_ink(random);
      for (std::size_t i = 0; i < length; ++i) put(repeats.inks, pixel);
    }
  runs.push_back(std::move(repeats));
  InkRun flat{"one colour", {}};
  // 1001 is 125 groups of eight and one pixel left over.
  for (std::size_t i = 0; i < 1001; ++i) put(flat.inks, {12, 200, 7, 99});
  runs.push_back(std::move(flat));
  // Covers the empty run, runs shorter than eight, exactly 8 and 16, and one pixel past each.
  for (std::size_t length = 0; length <= 17; ++length) {
    InkRun short_run{"length " + std::to_string(length), {}};
    for (std::size_t i = 0; i < length; ++i) put(short_run.inks, random_ink(random));
    runs.push_back(std::move(short_run));
  }
  return runs;
}

TEST(CmykTable, EightLanesMatchThePixelLookupByteForByte) {
  if (!detail::cmyk_lanes_available()) GTEST_SKIP() << "the processor lacks AVX2";
  for (const InkRun& run : ink_runs()) {
    SCOPED_TRACE(run.name);
    const std::size_t pixels = run.inks.size() / 4;
    // Different fillings show a byte that either path leaves unwritten.
    Bytes want(pixels * 3, 7);
    Bytes got(pixels * 3, 9);
    ASSERT_TRUE(detail::builtin_cmyk_to_rgb8_by_pixel(run.inks, want));
    ASSERT_TRUE(detail::builtin_cmyk_to_rgb8_in_lanes(run.inks, got));
    const auto [at, _] = std::mismatch(want.begin(), want.end(), got.begin());
    if (at == want.end()) continue;
    // Three output bytes make a pixel, so a mismatch at byte 7 is in pixel 2, whose inks start at
    // byte 8.
    const std::size_t pixel = std::size_t(at - want.begin()) / 3;
    ADD_FAILURE() << "pixel " << pixel << " of " << pixels << ", inks " << int(run.inks[pixel * 4]) << ' '
                  << int(run.inks[pixel * 4 + 1]) << ' ' << int(run.inks[pixel * 4 + 2]) << ' '
                  << int(run.inks[pixel * 4 + 3]) << ": want " << int(want[pixel * 3]) << ' '
                  << int(want[pixel * 3 + 1]) << ' ' << int(want[pixel * 3 + 2]) << ", got " << int(got[pixel * 3])
                  << ' ' << int(got[pixel * 3 + 1]) << ' ' << int(got[pixel * 3 + 2]);
  }
}

TEST(CmykTable, EveryPathRefusesRunsOfDifferentLengths) {
  const Bytes two_pixels(8, 0);
  // Seven bytes are no whole number of pixels, though six output bytes would suit two.
  const Bytes ragged(7, 0);
  Bytes five(5);
  Bytes six(6);
  EXPECT_FALSE(builtin_cmyk_to_rgb8(two_pixels, five));
  EXPECT_FALSE(builtin_cmyk_to_rgb8(ragged, six));
  EXPECT_FALSE(detail::builtin_cmyk_to_rgb8_by_pixel(two_pixels, five));
  EXPECT_FALSE(detail::builtin_cmyk_to_rgb8_by_pixel(ragged, six));
  // A plain return keeps the checks above as a pass where the lanes cannot run.
  if (!detail::cmyk_lanes_available()) return;
  EXPECT_FALSE(detail::builtin_cmyk_to_rgb8_in_lanes(two_pixels, five));
  EXPECT_FALSE(detail::builtin_cmyk_to_rgb8_in_lanes(ragged, six));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
