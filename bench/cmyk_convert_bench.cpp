// The DeviceCMYK conversion's cost a pixel, through the shared built-in profile's byte transform:
// scattered pixels (every pixel its own colour, far apart in the table), a smooth ramp
// (every pixel its own colour, neighbours close, as across a shading), short runs and one flat
// colour (backgrounds, tints). One thread; the report gives processor time beside wall time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/icc_profile.hpp"

namespace {

constexpr std::size_t kPixels = std::size_t{1} << 20;

std::vector<std::uint8_t> scattered() {
  std::mt19937 random(7);
  std::vector<std::uint8_t> inks(kPixels * 4);
  for (auto& b : inks) b = static_cast<std::uint8_t>(random());
  return inks;
}

// A 1024-pixel-wide picture whose pixel (x, y) has the inks ink(x, y).
template <typename Ink>
std::vector<std::uint8_t> picture(Ink ink) {
  std::vector<std::uint8_t> inks(kPixels * 4);
  for (std::size_t i = 0; i < kPixels; ++i) {
    const std::array<std::size_t, 4> pixel = ink(i % 1024, i / 1024);
    for (std::size_t c = 0; c < 4; ++c) inks[i * 4 + c] = static_cast<std::uint8_t>(pixel[c]);
  }
  return inks;
}

// Every pixel differs from the one before (magenta steps by one or two), as across a shading.
std::vector<std::uint8_t> ramp() {
  return picture([](std::size_t x, std::size_t y) { return std::array{x / 4, x * 3 / 2, y / 4, (x + y) / 5}; });
}

// Runs of equal pixels a few long, as in a shading drawn at a resolution finer than its colours.
std::vector<std::uint8_t> short_runs() {
  return picture([](std::size_t x, std::size_t y) { return std::array{x / 4, y / 4, (x + y) / 8, x * 3 / 16}; });
}

std::vector<std::uint8_t> flat() {
  return picture([](std::size_t, std::size_t) { return std::array<std::size_t, 4>{12, 200, 7, 99}; });
}

// A row at a time, as a shading's rows and an image's rows are converted: a page's width at 300 dpi.
constexpr std::size_t kRowPixels = 2550;

void BM_CmykThroughSharedProfile(benchmark::State& state, std::vector<std::uint8_t> (*make)()) {
  const std::vector<std::uint8_t> inks = make();
  const quirelet::pdf_interpret::IccProfile& profile = quirelet::pdf_interpret::shared_cmyk_profile();
  std::vector<std::uint8_t> out(kRowPixels * 3);
  const std::span<const std::uint8_t> all(inks);
  for (auto _ : state) {
    for (std::size_t at = 0; at + kRowPixels * 4 <= inks.size(); at += kRowPixels * 4) {
      benchmark::DoNotOptimize(profile.transform_bytes(all.subspan(at, kRowPixels * 4), out));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (inks.size() / 4 / kRowPixels * kRowPixels)));
}

BENCHMARK_CAPTURE(BM_CmykThroughSharedProfile, scattered, scattered)->Threads(1);
BENCHMARK_CAPTURE(BM_CmykThroughSharedProfile, ramp, ramp)->Threads(1);
BENCHMARK_CAPTURE(BM_CmykThroughSharedProfile, short_runs, short_runs)->Threads(1);
BENCHMARK_CAPTURE(BM_CmykThroughSharedProfile, flat, flat)->Threads(1);

}  // namespace
