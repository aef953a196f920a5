// The three page-image encoders on a realistic page: page 50 of the corpus's Octave manual drawn
// at 150 dpi (1275 x 1650) when the corpus is there, else a synthetic page of the same size with
// rows of dark "words" on white and a few partly transparent pixels. Reports megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/render/render_document.hpp"

namespace {

namespace fs = std::filesystem;

// Times PNG, JPEG and TIFF encoding over one shared page. bench_page picks that page on its first
// call and keeps it for the rest of the run, so loading and drawing stay outside the timed loops.
// The three benchmarks differ only in the lambda they hand to encode, which runs it, stops on an
// error and reports the rates. Pixels are four bytes each, in rows without padding, and both page
// sources must deliver that layout.
struct Page {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // premultiplied RGBA
};

fs::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

std::optional<Page> rendered_corpus_page() {
  const fs::path path = corpus_dir() / "large" / "deb-octave_octave.pdf";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  quirelet::base::SharedBytes bytes{
      std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  auto document = quirelet::render::RenderDocument::open(std::move(bytes), {});
  quirelet::render::RenderRequest request;
  // Page indexes start at 0 here, so 49 is page 50.
  request.page = 49;
  // PDF units are 1/72 inch, so a letter page of 612 x 792 becomes 1275 x 1650 pixels.
  request.scale = 150.0F / 72.0F;
  const quirelet::render::RenderResult result = document.run_job(request);
  if (result.error || result.pixels.empty()) return std::nullopt;
  // Viewing the pixels as bytes makes the size a byte count whatever the element type, so the
  // resize and the copy agree.
  const auto bytes_view = std::as_bytes(std::span(result.pixels));
  Page page{"octave-p50", result.width, result.height, {}};
  page.pixels.resize(bytes_view.size());
  std::memcpy(page.pixels.data(), bytes_view.data(), bytes_view.size());
  return page;
}

// Lines of glyph-sized dark blocks with anti-aliased (partly covered) edges on a white page.
Page synthetic_page() {
  Page page{"synthetic", 1275, 1650, {}};
  // Filling with 255 gives white and full alpha at once. Widening the first factor keeps the
  // product in size_t: 1275 * 1650 * 4 = 8,415,000 bytes.
  page.pixels.assign(std::size_t{page.width} * page.height * 4, 255);
  for (std::uint32_t y = 150; y + 20 < page.height - 150; y += 24) {
    for (std::uint32_t x = 150; x + 10 < page.width - 150; x += 11) {
      // Each step of 11 in x adds 77, or 9 modulo 17. The first row starts at remainder 8, which
      // is drawn, then 0, which is skipped, then 9, then 1, skipped again.
      if ((x * 7 + y * 13) % 17 < 3) continue;  // word gaps
      for (std::uint32_t dy = 0; dy < 14; ++dy) {
        for (std::uint32_t dx = 0; dx < 8; ++dx) {
          const bool edge = dx == 0 || dx == 7 || dy == 0 || dy == 13;
          const std::uint8_t grey = edge ? std::uint8_t((x + y + dx * 31 + dy * 17) % 200) : 0;
          std::uint8_t* pixel = page.pixels.data() + (std::size_t{y + dy} * page.width + x + dx) * 4;
          // Alpha is left at 255, so the blocks are opaque and their grey is valid as
          // premultiplied colour.
          pixel[0] = pixel[1] = pixel[2] = grey;
        }
      }
    }
  }
  // A partly transparent corner, as a page with a transparent background has.
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* pixel = page.pixels.data() + (std::size_t{y} * page.width + x) * 4;
      // Alpha runs from 0 to 252 and the colour from 0 to 126. Colour must not exceed alpha in
      // premultiplied pixels. The corner lies inside the 150 pixel margin, so it touches no block.
      pixel[3] = std::uint8_t(x * 4);
      pixel[0] = pixel[1] = pixel[2] = std::uint8_t(x * 2);
    }
  }
  return page;
}

const Page& bench_page() {
  static const Page page = rendered_corpus_page().value_or(synthetic_page());
  return page;
}

template <typename Encode>
void encode(benchmark::State& state, Encode encode_page) {
  const Page& page = bench_page();
  std::size_t size = 0;
  for (auto _ : state) {
    const auto file = encode_page(page);
    if (!file) {
      state.SkipWithError(file.error().c_str());
      return;
    }
    size = file->size();
    benchmark::DoNotOptimize(file->data());
  }
  state.SetLabel(page.name + " " + std::to_string(page.width) + "x" + std::to_string(page.height));
  state.counters["bytes"] = static_cast<double>(size);
  // The counter holds the total megapixels and kIsRate divides it by the elapsed time: 100
  // iterations of 2.10 megapixels in 2 seconds show as about 105.
  state.counters["Mpixel/s"] = benchmark::Counter(double(page.width) * page.height / 1e6 * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_EncodePng(benchmark::State& state) {
  encode(state, [](const Page& p) { return quirelet::engine::encode_page_png(p.width, p.height, p.pixels); });
}
void BM_EncodeJpeg(benchmark::State& state) {
  encode(state, [](const Page& p) { return quirelet::engine::encode_page_jpeg(p.width, p.height, p.pixels, 90); });
}
void BM_EncodeTiff(benchmark::State& state) {
  encode(state, [](const Page& p) { return quirelet::engine::encode_page_tiff(p.width, p.height, p.pixels); });
}

// Wall time is the base of the rates, so work an encoder might hand to other threads would still
// count.
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeTiff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
