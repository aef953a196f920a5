// The page text layout on synthetic pages of 1k to 1M glyphs, to show that its cost per glyph
// stays flat as pages grow: scattered dots (a plot drawn from glyph dots, in no order), dense
// columns (two columns whose lines are each shown right half first, so that the pieces must be
// merged), one long line shown in chunks in shuffled order, and short runs in all four
// directions through the whole page assembly. The time_per_glyph counter of the "_min" rows is
// the figure to compare across sizes. Pages grow with the count at a fixed density of glyphs;
// the dots also come on one page of fixed size, where density grows with the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "../lib/render/tests/synthetic_pages.hpp"
#include "quirelet/render/text_layout.hpp"

namespace {

using quirelet::render::TextChar;
namespace synthetic = quirelet::render::synthetic;

std::vector<TextChar> scattered_dots(std::size_t count) {
  return synthetic::scattered_dots(count);
}
std::vector<TextChar> dots_on_one_page(std::size_t count) {
  return synthetic::dots_on_one_page(count);
}
std::vector<TextChar> dense_columns(std::size_t count) {
  return synthetic::dense_columns(count);
}
std::vector<TextChar> long_line(std::size_t count) {
  return synthetic::long_line(count);
}

void report(benchmark::State& state, std::size_t glyphs) {
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["time_per_glyph"] = benchmark::Counter(
      static_cast<double>(glyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Only the call is timed: the copy of the page it consumes is made before it and what it returns
// is freed after it, as the page job hands its lists over by moving them and keeps the result.
// On a page of a million glyphs the copy and the freeing, both page faults and memory traffic far
// past the caches, were a third of the time measured.
template <class Input, class Layout>
void time_layouts(benchmark::State& state, const Input& page, Layout layout) {
  for (auto _ : state) {
    Input input = page;
    const auto start = std::chrono::steady_clock::now();
    quirelet::render::PageText text = layout(std::move(input));
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(text);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

template <std::vector<TextChar> (*Page)(std::size_t)>
void BM_Layout(benchmark::State& state) {
  const auto glyphs = Page(static_cast<std::size_t>(state.range(0)));
  time_layouts(state, glyphs,
               [](std::vector<TextChar> input) { return quirelet::render::layout_text_lines(std::move(input)); });
  report(state, glyphs.size());
}

void BM_RotatedRuns(benchmark::State& state) {
  const synthetic::RotatedPage page = synthetic::rotated_runs(static_cast<std::size_t>(state.range(0)));
  time_layouts(state, page.lists, [&page](quirelet::render::DirectionLists lists) {
    return quirelet::render::assemble_page_text(std::move(lists), page.side, page.side);
  });
  report(state, page.count);
}

// Other load on the machine only ever adds time, and a small page's layout takes well under a
// millisecond: each size is run five times and the fastest ("_min") is the figure to compare.
void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)
      ->Range(1000, 1000000)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& samples) { return *std::min_element(samples.begin(), samples.end()); });
}

BENCHMARK_TEMPLATE(BM_Layout, scattered_dots)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Layout, dots_on_one_page)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Layout, dense_columns)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Layout, long_line)->Apply(sizes);
BENCHMARK(BM_RotatedRuns)->Apply(sizes);

}  // namespace
