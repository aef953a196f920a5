// Glyph fills on the raster device: a letter-size page of small Times-Roman text drawn at
// 150 dpi, the outline cache kept warm across iterations as it is across the pages of one
// document. The same page without text is the baseline, so the time per glyph is the
// difference of the two over the glyph count (items/s counts glyphs). Two text-heavy corpus
// pages are drawn the same way when the corpus is there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace {

using namespace quirelet;

constexpr float kScale = 150.0F / 72.0F;
constexpr std::string_view kLine =
    "The quick brown fox jumps over the lazy dog while glyph fills race ahead 0123456789";

// A one-page document with `lines` lines of 7 pt text.
std::string text_page_pdf(int lines) {
  std::string content = "BT /F1 7 Tf 8 TL 20 780 Td\n";
  for (int i = 0; i < lines; ++i) content += "(" + std::string(kLine) + ") '\n";
  content += "ET";
  const std::string objects[]{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
  testing::PdfBuilder pdf;
  for (const std::string& body : objects) pdf.add(body);
  return pdf.build("/Root 1 0 R", "1.4");
}

// Draws `page` at 150 dpi once per iteration with one render cache for all of them.
void render_repeatedly(benchmark::State& state, const pdf_syntax::SyntaxPage& page) {
  pdf_raster::RasterSettings raster;
  raster.scale_x = kScale;
  raster.scale_y = kScale;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  auto cache = pdf_raster::new_render_cache();
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    pdf_raster::render_page_with_annotations(page, cache, settings, raster, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_TextPage(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string file = text_page_pdf(lines);
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), {});
  if (!document || document->pages().empty()) {
    state.SkipWithError("the page does not open");
    return;
  }
  render_repeatedly(state, document->pages().front());
  state.SetItemsProcessed(state.iterations() * lines * static_cast<std::int64_t>(kLine.size()));
}
BENCHMARK(BM_TextPage)->Arg(0)->Arg(95)->Unit(benchmark::kMillisecond);

std::filesystem::path corpus_dir() {
  if (const char* env = std::getenv("QUIRELET_CORPUS")) return env;
  return QUIRELET_CORPUS_DIR;
}

void BM_CorpusPage(benchmark::State& state, const char* file, std::size_t page_number) {
  std::ifstream in(corpus_dir() / file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    state.SkipWithError("the corpus file is not there");
    return;
  }
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::move(bytes)), {});
  if (!document || document->pages().size() < page_number) {
    state.SkipWithError("the page does not open");
    return;
  }
  render_repeatedly(state, document->pages()[page_number - 1]);
}
BENCHMARK_CAPTURE(BM_CorpusPage, refman_p150, "large/deb-r-pdf_fullrefman.pdf", 150)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CorpusPage, octave_p50, "large/deb-octave_octave.pdf", 50)->Unit(benchmark::kMillisecond);

}  // namespace
