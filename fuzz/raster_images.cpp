// The page rasteriser drawing one image XObject built from the input: the first eight bytes
// choose its size (bytes 0 and 2), sample depth, kind (grey, RGB, indexed or an image mask),
// JPEG coding of the samples and of the mask (byte 5 bits 2 and 3), a soft mask of its own or
// another size, and the size it is drawn at; the rest are its samples, short or long. Large images drawn small go
// through the averaging decode; whatever the bytes, no crash. Sides stay within 256 samples and the image is drawn at
// most 16 pixels wide, so that the averaging decode still has work to do and a fixed count of inputs runs in a short,
// steady time (the resampling and the colour conversion of the whole grid cost the most).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf_file.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

constexpr std::size_t kHeader = 8;

std::string stream_object(const std::string& entries, const std::uint8_t* data, std::size_t size) {
  std::string out = "<< " + entries + " /Length " + std::to_string(size) + " >>\nstream\n";
  out.append(reinterpret_cast<const char*>(data), size);
  return out + "\nendstream";
}

std::string build_file(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t width = 1 + data[0];
  const std::uint32_t height = 1 + data[2];
  constexpr std::array<int, 5> kBits{1, 2, 4, 8, 16};
  const int bits = kBits[data[4] % kBits.size()];
  const int kind = data[5] % 4;
  const int side = 1 + data[7] % 16;
  const std::uint8_t* samples = data + kHeader;
  const std::size_t count = size - kHeader;
  std::string image = "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                      std::to_string(height) + (data[6] & 4 ? " /Interpolate true" : "");
  if (kind == 0) image += " /ColorSpace /DeviceGray /BitsPerComponent " + std::to_string(bits);
  if (kind == 1) image += " /ColorSpace /DeviceRGB /BitsPerComponent " + std::to_string(bits);
  if (kind == 2) image += " /ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FF808080>] /BitsPerComponent 2";
  if (kind == 3) image += " /ImageMask true" + std::string(data[6] & 8 ? " /Decode [1 0]" : "");
  // Grey and RGB samples may be JPEG data, decoded at a reduced scale when drawn small; so may
  // the soft mask, which keeps the full scale.
  const bool jpeg = kind < 2 && (data[5] & 4) != 0;
  if (jpeg) image += " /Filter /DCTDecode";
  if (kind != 3 && (data[6] & 1)) image += " /SMask 6 0 R";
  // The soft mask: the image's own size, or half of it (drawn through the staged path).
  const std::uint32_t mask_width = data[6] & 2 ? width : (width + 1) / 2;
  const bool jpeg_mask = jpeg && (data[5] & 8) != 0;
  const std::string mask = "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent " +
                           std::string(jpeg_mask ? "8 /Filter /DCTDecode" : "1") + " /Width " +
                           std::to_string(mask_width) + " /Height " + std::to_string(height);
  const std::string content =
      "1 0 0 rg q " + std::to_string(side) + " 0 0 " + std::to_string(side) + " 3 5 cm /Im0 Do Q";
  return quirelet::fuzz::pdf_file({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Contents 4 0 R /Resources "
      "<< /XObject << /Im0 5 0 R >> >> >>",
      stream_object("", reinterpret_cast<const std::uint8_t*>(content.data()), content.size()),
      stream_object(image, samples, count),
      stream_object(mask, samples, count),
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  if (size < kHeader) return 0;
  const std::string file = build_file(data, size);
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), {});
  if (!document || document->pages().empty()) return 0;
  const auto& page = document->pages().front();
  const pdf_raster::RasterSettings raster;
  const auto [width, height] = pdf_raster::output_size(page, raster);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  auto cache = pdf_raster::new_render_cache();
  pdf_raster::render_page_with_annotations(page, cache, pdf_interpret::InterpreterSettings::make_default(), raster,
                                           pixels);
  return 0;
}
