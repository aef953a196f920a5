// Shading paints: a page-sized shading drawn at 150 dpi through the page entry, the way slides
// and drawing packages paint backgrounds, for the gradient kinds whose colours come from a
// colour table and for the function-based kind that is sampled at every pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "first_page_render.hpp"
#include "quirelet/testing/testing.hpp"

namespace {

using namespace quirelet;

// A4 page painting /Sh0 over everything.
std::string shading_pdf(const std::string& shading) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Shading << /Sh0 " +
          shading + " >> >> >>");
  pdf.add_stream("", "/Sh0 sh");
  return pdf.build("/Root 1 0 R");
}

constexpr const char* kStitched =
    "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 "
    "/Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1.5 >> << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 "
    ">>] >>";

void render(benchmark::State& state, const std::string& shading) {
  const std::int64_t pixels = bench::render_first_page(state, shading_pdf(shading));
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_AxialDiagonal(benchmark::State& state) {
  render(state, std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 595 842] ") + kStitched + " >>");
}
void BM_AxialHorizontal(benchmark::State& state) {
  render(state, std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 595 0] ") + kStitched + " >>");
}
void BM_Radial(benchmark::State& state) {
  render(state, std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 400 0 300 400 500] ") + kStitched +
                    " /Extend [true true] >>");
}
void BM_FunctionBased(benchmark::State& state) {
  render(state,
         "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 595 0 842] /Function << /FunctionType 2 /Domain [0 1] "
         "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
}

BENCHMARK(BM_AxialDiagonal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AxialHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Radial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionBased)->Unit(benchmark::kMillisecond);

}  // namespace
