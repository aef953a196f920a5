// Transparency layers at 150 dpi on a letter-size page: many small translucent group forms, as
// drawing packages emit for every faded shape, and fills under many small soft masks. Each
// layer and each mask costs in proportion to what it covers, not to the page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "first_page_render.hpp"
#include "quirelet/testing/testing.hpp"

namespace {

using namespace quirelet;

constexpr int kShapes = 400;

// `per_shape(i, x, y)` draws shape i at (x, y).
// `form` is object 5: the dictionary entries and content of a 24 x 30 group form.
template <typename Shape>
std::string grid_page_pdf(const std::string& resources, const std::string& form_content, Shape&& per_shape) {
  std::string content;
  for (int i = 0; i < kShapes; ++i) content += per_shape(i, 20 + (i % 20) * 29, 40 + (i / 20) * 36);
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " + resources + " >> >>");
  pdf.add_stream("", content);
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 24 30] /Group << /S /Transparency >>", form_content);
  return pdf.build("/Root 1 0 R");
}

void render(benchmark::State& state, const std::string& file) {
  if (bench::render_first_page(state, file) > 0) state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_SmallTranslucentGroups(benchmark::State& state) {
  render(state, grid_page_pdf("/ExtGState << /GS0 << /ca 0.5 >> >> /XObject << /Fm0 5 0 R >>",
                              "1 0 0 rg 0 0 24 20 re f 0 0 1 rg 6 8 12 22 re f", [](int, int x, int y) {
                                return "q /GS0 gs 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) +
                                       " cm /Fm0 Do Q\n";
                              }));
}

void BM_FillsUnderSmallSoftMasks(benchmark::State& state) {
  // One mask group, placed anew by each shape's matrix: every shape renders a mask of its own.
  render(state, grid_page_pdf("/ExtGState << /GS0 << /SMask << /S /Luminosity /G 5 0 R >> >> >>", "1 g 0 0 12 30 re f",
                              [](int, int x, int y) {
                                return "q 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) +
                                       " cm /GS0 gs 0 0 1 rg 0 0 24 30 re f Q\n";
                              }));
}

BENCHMARK(BM_SmallTranslucentGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillsUnderSmallSoftMasks)->Unit(benchmark::kMillisecond);

}  // namespace
