// The loop the rasteriser benchmarks share: the first page of a PDF drawn at 150 dpi once per
// iteration, each time with a fresh render cache into a fresh zero-filled buffer, as a render
// job of the service does it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::bench {

// Returns the number of pixels of one drawing, 0 when the page did not open (the benchmark is
// then marked skipped).
inline std::int64_t render_first_page(benchmark::State& state, const std::string& file) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  if (!document || document->pages().empty()) {
    state.SkipWithError("the page did not open");
    return 0;
  }
  const auto& page = document->pages().front();
  pdf_raster::RasterSettings raster;
  raster.scale_x = raster.scale_y = 150.0F / 72.0F;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  for (auto _ : state) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    auto cache = pdf_raster::new_render_cache();
    pdf_raster::render_page_with_annotations(page, cache, settings, raster, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  return std::int64_t{width} * height;
}

}  // namespace quirelet::bench
