// Images much larger than the area they are drawn on, at 150 dpi on a letter-size page: a
// 1-bit image mask as scanners and OCR tools emit them, an 8-bit grey image and a 1-bit grey
// soft mask on a grid of its own. Their cost follows the samples read, not a full-size 8-bit
// copy of them. Separation and DeviceN images cost about one tint transform per distinct colour.
// A huge CMYK JPEG and a large JPEG 2000 image on a small square decode at a reduced scale or
// resolution level, so their cost and memory follow the size shown; processor time is the
// whole process's, beside wall time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "first_page_render.hpp"
#include "image_codec_fixtures.hpp"
#include "quirelet/testing/testing.hpp"

namespace {

using namespace quirelet;

// One image XObject (object 5, with object 6, the stream of `second` entries, as its soft mask
// or tint transform) drawn over a `side` x `side` point square.
std::string image_page_pdf(const std::string& image_entries, const std::string& samples, const std::string& second = {},
                           const std::string& second_data = {}, int side = 288) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> "
      ">> >>");
  pdf.add_stream("", "0 0 1 rg q " + std::to_string(side) + " 0 0 " + std::to_string(side) + " 100 200 cm /Im0 Do Q");
  pdf.add_stream("/Type /XObject /Subtype /Image " + image_entries, samples);
  if (!second.empty()) pdf.add_stream(second, second_data);
  return pdf.build("/Root 1 0 R");
}

// `side` rows of `row_bytes` bytes: diagonal bands, so rows differ from each other.
std::string banded(std::size_t side, std::size_t row_bytes) {
  std::string out(side * row_bytes, '\0');
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < row_bytes; ++x) out[y * row_bytes + x] = static_cast<char>(((x + y / 8) % 7) * 37);
  }
  return out;
}

void render(benchmark::State& state, const std::string& file) {
  bench::render_first_page(state, file);
}

void BM_LargeImageMaskDrawnSmall(benchmark::State& state) {
  render(state, image_page_pdf("/Width 12000 /Height 12000 /ImageMask true", banded(12000, 1500)));
}
BENCHMARK(BM_LargeImageMaskDrawnSmall)->Unit(benchmark::kMillisecond);

void BM_LargeGreyImageDrawnSmall(benchmark::State& state) {
  render(state,
         image_page_pdf("/Width 4000 /Height 4000 /ColorSpace /DeviceGray /BitsPerComponent 8", banded(4000, 4000)));
}
BENCHMARK(BM_LargeGreyImageDrawnSmall)->Unit(benchmark::kMillisecond);

void BM_LargeSoftMaskOnItsOwnGrid(benchmark::State& state) {
  render(state, image_page_pdf("/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 6 0 R",
                               std::string(4, '\x40'),
                               "/Type /XObject /Subtype /Image /Width 16000 /Height 2000 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 1",
                               banded(2000, 2000)));
}
BENCHMARK(BM_LargeSoftMaskOnItsOwnGrid)->Unit(benchmark::kMillisecond);

// A page-size DeviceN image of two inks mapped to CMYK by a PostScript tint transform, at 1 bit
// per ink as JBIG2 separations come, and an 8-bit Separation image.
void BM_DeviceNImageWithTintTransform(benchmark::State& state) {
  render(state, image_page_pdf("/Width 2550 /Height 3300 /BitsPerComponent 1 /ColorSpace [/DeviceN [/Cyan /Spot] "
                               "/DeviceCMYK 6 0 R]",
                               banded(3300, 638), "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                               "{ 2 copy add 0.5 mul 0 }"));
}
BENCHMARK(BM_DeviceNImageWithTintTransform)->Unit(benchmark::kMillisecond);

void BM_SeparationImageWithTintTransform(benchmark::State& state) {
  render(state, image_page_pdf("/Width 2000 /Height 2000 /BitsPerComponent 8 /ColorSpace [/Separation /Spot "
                               "/DeviceCMYK 6 0 R]",
                               banded(2000, 2000), "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                               "{ dup 0.9 mul exch dup 0.4 mul exch 0.1 mul 0 }"));
}
BENCHMARK(BM_SeparationImageWithTintTransform)->Unit(benchmark::kMillisecond);

void BM_HugeCmykJpegDrawnSmall(benchmark::State& state) {
  static const std::string file = [] {
    pdf_syntax::fixtures::JpegSpec spec;
    spec.width = spec.height = 5000;
    spec.components = 4;
    spec.in_space = spec.file_space = JCS_CMYK;
    spec.quality = 85;
    const auto coded = pdf_syntax::fixtures::encode_jpeg(pdf_syntax::fixtures::gradient_samples(5000, 5000, 4), spec);
    return image_page_pdf("/Width 5000 /Height 5000 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode",
                          std::string(coded.begin(), coded.end()), {}, {}, 64);
  }();
  render(state, file);
}
BENCHMARK(BM_HugeCmykJpegDrawnSmall)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LargeJpxDrawnSmall(benchmark::State& state) {
  static const std::string file = [] {
    const auto coded = pdf_syntax::fixtures::encode_jpx(pdf_syntax::fixtures::gradient_samples(2048, 2048, 3), 2048,
                                                        2048, 3, 8, false, false);
    return image_page_pdf("/Width 2048 /Height 2048 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode",
                          std::string(coded.begin(), coded.end()), {}, {}, 64);
  }();
  render(state, file);
}
BENCHMARK(BM_LargeJpxDrawnSmall)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
