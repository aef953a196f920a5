// Baseline JPEG through libjpeg, written to memory. libjpeg reports errors through error_exit,
// which here jumps back out; the frame it jumps to holds nothing with a destructor.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint32_t kMaxJpegSide = 65'535;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

struct JpegOutput {
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

bool write_jpeg(JpegErrors& errors, JpegOutput& output, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& rgb, int quality) {
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error_exit;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &output.data, &output.size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // The defaults already write a JFIF header of density 1 × 1 with no unit; said again here
  // because the file must carry no resolution.
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t{width} * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

EncodedImage encode_page_jpeg(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                              std::uint8_t quality) {
  if (width == 0 || height == 0 || width > kMaxJpegSide || height > kMaxJpegSide) {
    return std::unexpected("Invalid image size (" + std::to_string(width) + " x " + std::to_string(height) +
                           ") to encode as JPEG: width and height must be >= 1 and <= 65535");
  }
  const int clamped = quality == 0 ? 1 : std::min<int>(quality, 100);
  const std::vector<std::uint8_t> rgb = flatten_onto_white(pixels);
  JpegErrors errors{};
  JpegOutput output;
  const bool written = write_jpeg(errors, output, width, height, rgb, clamped);
  // libjpeg allocated the memory destination with malloc; it is ours to free either way.
  std::vector<std::uint8_t> bytes;
  if (written) bytes.assign(output.data, output.data + output.size);
  std::free(output.data);
  if (!written) return std::unexpected(std::string(errors.message));
  return bytes;
}

}  // namespace quirelet::engine
