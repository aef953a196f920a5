// Shading paints: a page-sized shading drawn at 150 dpi through the page entry, the way slides
// and drawing packages paint backgrounds, for the gradient kinds whose colours come from a
// colour table, for the function-based kind drawn from a lattice of exact values (a sampled
// CMYK function as prepress tools write them), and for the triangle and patch meshes rasterised
// into the pixel store. Processor time is the whole process's, beside wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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

// The same page with /Sh0 a stream of `data` under `entries`.
std::string shading_stream_pdf(const std::string& entries, const std::string& data) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Shading << /Sh0 5 0 "
      "R >> >> >>");
  pdf.add_stream("", "/Sh0 sh");
  pdf.add_stream(entries, data);
  return pdf.build("/Root 1 0 R");
}

void render_file(benchmark::State& state, const std::string& file) {
  const std::int64_t pixels = bench::render_first_page(state, file);
  state.SetItemsProcessed(state.iterations() * pixels);
}

void render(benchmark::State& state, const std::string& shading) {
  render_file(state, shading_pdf(shading));
}

// Mesh data writers: big-endian 16-bit coordinates over the page, 8-bit colour components.
void put16(std::string& out, double v, double extent) {
  const auto q = static_cast<unsigned>(std::clamp(v / extent, 0.0, 1.0) * 65535.0 + 0.5);
  out += static_cast<char>(q >> 8);
  out += static_cast<char>(q & 0xFF);
}
void put_point(std::string& out, double x, double y) {
  put16(out, x, 595);
  put16(out, y, 842);
}
void put_cmyk(std::string& out, std::size_t seed) {
  for (std::size_t c = 0; c < 4; ++c) out += static_cast<char>((seed * 53 + c * 71) % 256);
}

constexpr const char* kMeshKeys =
    "/ColorSpace /DeviceCMYK /BitsPerCoordinate 16 /BitsPerComponent 8 /Decode [0 595 0 842 0 1 0 1 0 1 0 1]";

// A free-form mesh of 2 x 60 x 80 triangles over the page.
std::string free_form_mesh() {
  std::string data;
  constexpr int kColumns = 60, kRows = 80;
  const auto vertex = [&](int i, int j) {
    data += '\0';
    put_point(data, 595.0 * i / kColumns, 842.0 * j / kRows);
    put_cmyk(data, static_cast<std::size_t>(i * 7 + j * 13));
  };
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      vertex(i, j), vertex(i + 1, j), vertex(i, j + 1);
      vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1);
    }
  return shading_stream_pdf(std::string("/ShadingType 4 /BitsPerFlag 8 ") + kMeshKeys, data);
}

// 12 x 16 patches tiling the page, each edge bowed a little; tensor patches add their four
// inner points.
std::string patch_mesh(bool tensor) {
  std::string data;
  constexpr int kColumns = 12, kRows = 16;
  const double w = 595.0 / kColumns, h = 842.0 / kRows;
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const double x0 = i * w, y0 = j * h, x1 = x0 + w, y1 = y0 + h, bow = 0.1 * w;
      data += '\0';
      const double boundary[12][2] = {{x0, y0}, {x0 + bow, y0 + h / 3},     {x0 - bow, y0 + 2 * h / 3},
                                      {x0, y1}, {x0 + w / 3, y1 + bow},     {x0 + 2 * w / 3, y1 - bow},
                                      {x1, y1}, {x1 - bow, y0 + 2 * h / 3}, {x1 + bow, y0 + h / 3},
                                      {x1, y0}, {x0 + 2 * w / 3, y0 - bow}, {x0 + w / 3, y0 + bow}};
      for (const auto& p : boundary) put_point(data, p[0], p[1]);
      if (tensor) {
        for (const auto& p : {std::array<double, 2>{x0 + w / 3, y0 + h / 3},
                              {x0 + w / 3, y0 + 2 * h / 3},
                              {x0 + 2 * w / 3, y0 + 2 * h / 3},
                              {x0 + 2 * w / 3, y0 + h / 3}})
          put_point(data, p[0], p[1]);
      }
      for (std::size_t c = 0; c < 4; ++c) put_cmyk(data, static_cast<std::size_t>(i * 5 + j * 11) + c);
    }
  return shading_stream_pdf(std::string(tensor ? "/ShadingType 7" : "/ShadingType 6") + " /BitsPerFlag 8 " + kMeshKeys,
                            data);
}

// A sampled CMYK function of 64 x 64 samples over the page, as prepress tools write them.
std::string sampled_cmyk_function() {
  std::string samples;
  for (std::size_t y = 0; y < 64; ++y)
    for (std::size_t x = 0; x < 64; ++x)
      for (std::size_t c = 0; c < 4; ++c) samples += static_cast<char>((x * 3 + y * (c + 1) * 2 + c * 40) % 256);
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Shading << /Sh0 "
      "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Matrix [595 0 0 842 0 0] /Function 5 0 R >> >> >> >>");
  pdf.add_stream("", "/Sh0 sh");
  pdf.add_stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [64 64] /BitsPerSample 8", samples);
  return pdf.build("/Root 1 0 R");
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

void BM_FunctionBasedSampledCmyk(benchmark::State& state) {
  render_file(state, sampled_cmyk_function());
}
void BM_FreeFormMesh(benchmark::State& state) {
  render_file(state, free_form_mesh());
}
void BM_CoonsPatchMesh(benchmark::State& state) {
  render_file(state, patch_mesh(false));
}
void BM_TensorPatchMesh(benchmark::State& state) {
  render_file(state, patch_mesh(true));
}

BENCHMARK(BM_FunctionBasedSampledCmyk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FreeFormMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CoonsPatchMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TensorPatchMesh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
