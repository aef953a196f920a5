// PNG through libpng, written to memory. libpng reports errors by longjmp, so everything that
// lives across the jump is owned by the caller's frame or is trivially destructible.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::engine {
namespace {

struct PngSink {
  std::vector<std::uint8_t>* output;
  char message[256];
  std::jmp_buf jump;
};

PngSink& sink_of(png_structp png) { return *static_cast<PngSink*>(png_get_error_ptr(png)); }

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  PngSink& sink = sink_of(png);
  std::strncpy(sink.message, message != nullptr ? message : "PNG encoding failed", sizeof sink.message - 1);
  sink.message[sizeof sink.message - 1] = '\0';
  std::longjmp(sink.jump, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  output->insert(output->end(), data, data + length);
}

void on_flush(png_structp) {}

// Returns false with sink.message set when libpng gave up.
bool write_png(PngSink& sink, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (png == nullptr) {
    std::strcpy(sink.message, "cannot create the PNG writer");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (setjmp(sink.jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (info == nullptr) png_error(png, "cannot create the PNG header");
  png_set_write_fn(png, sink.output, on_write, on_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  // libpng picks, row by row, the filter whose output has the smallest sum of absolute values.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t row = 0; row < height; ++row) {
    png_write_row(png, const_cast<png_bytep>(rgba.data() + row * stride));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

EncodedImage encode_page_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
  const std::vector<std::uint8_t> rgba = unpremultiply(pixels);
  std::vector<std::uint8_t> output;
  PngSink sink{};
  sink.output = &output;
  if (!write_png(sink, width, height, rgba)) return std::unexpected(std::string(sink.message));
  return output;
}

}  // namespace quirelet::engine
