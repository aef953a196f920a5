// The page rasteriser over arbitrary content bytes, on a small page whose resources offer
// shadings of several types (function-based ones drawn from their lattice of exact values,
// meshes through the flat pixel store), a coloured tiling pattern that paints itself, an uncoloured one
// and a shading pattern. Whatever the bytes, the page is drawn without a crash and every
// layer the patterns open on their cell devices is closed before the cell is used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf_file.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

constexpr int kSide = 64;

// Object bodies numbered from 1; object 4 is the page content, filled with the input.
const char* const kObjects[] = {
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Contents 4 0 R /Resources "
    "<< /Pattern << /P1 5 0 R /P2 6 0 R /P3 << /PatternType 2 /Matrix [2 0 0 2 0 0] /Shading 7 0 R >> >> "
    "/Shading << /S1 7 0 R /S2 8 0 R /S3 9 0 R /S4 10 0 R /S5 12 0 R >> /ColorSpace << /CS0 [/Pattern /DeviceRGB] >> "
    "/ExtGState << /G << /ca 0.5 /BM /Multiply >> >> >> >>",
    nullptr,
    "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
    "/Resources << /Pattern << /P1 5 0 R >> >> /Length 54 >>\n"
    "stream\n1 0 0 rg 0 0 4 4 re f /Pattern cs /P1 scn 4 4 4 4 re f\nendstream",
    "<< /PatternType 1 /PaintType 2 /TilingType 2 /BBox [0 0 6 6] /XStep 7 /YStep -9 "
    "/Resources << /Shading << /S1 7 0 R >> >> /Length 28 >>\nstream\n0 1 0 rg 1 1 3 3 re f /S1 sh\nendstream",
    "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 20 2 40 40 20] /Extend [true false] /BBox [0 0 50 50] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
    "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 64 0 64 0 1 0 1 0 1] /Filter /ASCIIHexDecode /Length 54 >>\n"
    "stream\n00 00 00 FF 00 00 00 FF 00 00 FF 00 00 00 FF 00 00 FF>\nendstream",
    "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Matrix [64 0 0 64 0 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
    "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Domain [0 1 0 1] /Matrix [48 0 0 48 8 8] /Function 11 0 R >>",
    "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 "
    "/Filter /ASCIIHexDecode /Length 33 >>\n"
    "stream\n00FF4080FF0040208040FF00204080FF>\nendstream",
    "<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 64 0 64 0 1 0 1 0 1] /Filter /ASCIIHexDecode /Length 75 >>\n"
    "stream\n000F0F0F5F0FAF0FEF5FEFAFEFEFEFEFAFEF5FEF0FAF0F5F0FFF000000FF000000FFFFFF00>\nendstream",
};

std::string build_file(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> bodies;
  for (const char* body : kObjects) {
    if (body != nullptr) {
      bodies.emplace_back(body);
      continue;
    }
    std::string stream = "<< /Length " + std::to_string(size) + " >>\nstream\n";
    stream.append(reinterpret_cast<const char*>(data), size);
    bodies.push_back(stream + "\nendstream");
  }
  return quirelet::fuzz::pdf_file(bodies);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  const std::string file = build_file(data, size);
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), {});
  if (!document || document->pages().empty()) return 0;
  const auto& page = document->pages().front();
  const pdf_raster::RasterSettings raster;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  if (width != kSide || height != kSide) __builtin_trap();
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  auto cache = pdf_raster::new_render_cache();
  pdf_raster::render_page_with_annotations(page, cache, pdf_interpret::InterpreterSettings::make_default(), raster,
                                           pixels);
  return 0;
}
