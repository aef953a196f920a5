/*
 * Converts between 8-bit RGBA pixels and PNG bytes, wholly in memory. Encoding uses libpng's row
 * interface, whose callbacks collect output and the error text in one struct and report failure by
 * a jump back into the encoder. Decoding uses libpng's simplified interface, which reports failure
 * through return values and a message in its own struct.
 */
#include <png.h>

#include "quirelet/ui/shell/screenshot.hpp"

namespace quirelet::ui::shell {
namespace {

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

void flush(png_structp) {}

// libpng reports errors by long jump; the message is kept for the caller.
void on_error(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  out->error = message;
  // libpng requires that an error handler does not return; this lands at the setjmp in encode_png.
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  // The factors are widened before multiplying so large sizes do not overflow int; a 2 by 3 image
  // must hold exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return std::unexpected(std::string("the image has no pixels"));
  }
  PngOutput out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_error, on_warning);
  if (png == nullptr) return std::unexpected(std::string("the PNG encoder could not start"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(std::string("the PNG encoder could not start"));
  }
  // Built before setjmp, so an error jump does not skip its destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // Rows are tightly packed: at width 10, row 2 starts at byte 80.
    rows[y] = const_cast<png_bytep>(image.rgba.data() + y * static_cast<std::size_t>(image.width) * 4);
  }
  // The first pass yields 0 and goes on; a libpng error returns here with 1.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(out.error.empty() ? std::string("PNG encoding failed") : out.error);
  }
  png_set_write_fn(png, &out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(out.bytes);
}

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(std::string(image.message));
  }
  // Chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it; libpng converts other
  // colour types to it.
  image.format = PNG_FORMAT_RGBA;
  Image out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, the layout encode_png expects.
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(std::move(message));
  }
  return out;
}

}  // namespace quirelet::ui::shell
