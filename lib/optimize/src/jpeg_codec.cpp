// libjpeg reports errors through error_exit, which here jumps back to the call; the frames it
// jumps over hold only plain C state, and every buffer we own is allocated before setjmp.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "jpeg_codec.hpp"

namespace quirelet::optimize {
namespace {

// The format holds sides up to 65,535, but libjpeg refuses sides above 65,500 when it reads as
// well as when it writes, and so do the readers built on it (our renderer's, mutool's and
// Ghostscript's): a longer side written as JPEG would replace a drawable image with one most
// viewers cannot draw, so such an image keeps its own encoding.
constexpr std::uint32_t kMaxJpegSide = 65'500;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void on_message(j_common_ptr, int) {}

bool run_decode(JpegErrors& errors, jpeg_decompress_struct& cinfo, std::span<const std::uint8_t> data,
                unsigned components, std::uint64_t limit, DecodedJpeg& out) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const std::uint64_t row = std::uint64_t{cinfo.output_width} * cinfo.output_components;
  if (static_cast<unsigned>(cinfo.output_components) != components || row * cinfo.output_height > limit) return false;
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.pixels.resize(row * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW line = out.pixels.data() + row * cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) return false;
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

struct EncodedBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

bool run_encode(JpegErrors& errors, jpeg_compress_struct& cinfo, std::span<const std::uint8_t> pixels,
                std::uint32_t width, std::uint32_t height, unsigned components, int quality, EncodedBuffer& out) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out.data, &out.size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = static_cast<int>(components);
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // No chroma subsampling: text and line art in scanned pages keep their colour edges.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 2;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t row = std::size_t{width} * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* line = const_cast<JSAMPLE*>(pixels.data() + row * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<DecodedJpeg> decode_jpeg(std::span<const std::uint8_t> data, unsigned components, std::uint64_t limit) {
  if (data.empty()) return std::nullopt;
  JpegErrors errors{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error_exit;
  errors.manager.emit_message = on_message;
  DecodedJpeg out;
  const bool ok = run_decode(errors, cinfo, data, components, limit, out);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                     std::uint32_t height, unsigned components, int quality) {
  if (width == 0 || height == 0 || width > kMaxJpegSide || height > kMaxJpegSide) return std::nullopt;
  if (pixels.size() != std::size_t{width} * height * components) return std::nullopt;
  JpegErrors errors{};
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error_exit;
  errors.manager.emit_message = on_message;
  EncodedBuffer buffer;
  const bool ok = run_encode(errors, cinfo, pixels, width, height, components, quality, buffer);
  jpeg_destroy_compress(&cinfo);
  std::optional<std::vector<std::uint8_t>> result;
  if (ok) result.emplace(buffer.data, buffer.data + buffer.size);
  std::free(buffer.data);
  return result;
}

}  // namespace quirelet::optimize
