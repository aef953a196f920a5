// PNG and GIF pictures decoded to the 8-bit samples of an image XObject and its soft mask.
#include "quirelet/xfa/image_decoding.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "quirelet/base/gif_data.hpp"
#include "quirelet/xfa/layout_steps.hpp"
#include "quirelet/xfa/value.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image refuses a picture with a side above this. A GIF states its sides in 16 bits, so none
// can exceed it, and the limits in decode_gif decide instead.
#define STBI_MAX_DIMENSIONS 65535
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quirelet::xfa {

namespace {

// What the GIF decoder may allocate for one picture.
constexpr std::uint64_t kMaxGifDecodedBytes = 80'000'000;
// What the PNG decoder may allocate for one picture's frame: 64 MiB.
constexpr std::size_t kPngDecoderMemory = 67'108'864;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::string pixel_limit_note() {
  return "an image has more than " + std::to_string(kMaxImagePixels / 1'000'000) + " million pixels and is left out";
}

bool too_large(std::uint64_t width, std::uint64_t height) {
  // A side equal to kMaxImageSide is already refused, while a pixel count equal to kMaxImagePixels
  // still passes. The sides are tested first, so the product is formed only for sides below the
  // limit.
  return width >= kMaxImageSide || height >= kMaxImageSide || width * height > kMaxImagePixels;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool is_png(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

bool is_gif(std::span<const std::uint8_t> bytes) {
  return starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a");
}

// Splits interleaved pixels into colour samples and, when the last channel is alpha, the alpha
// plane; an alpha plane that is opaque everywhere is dropped.
DecodedImage split_pixels(std::span<const std::uint8_t> pixels, std::size_t channels, bool has_alpha,
                          std::uint32_t width, std::uint32_t height) {
  // RGBA gives 4 - 1 = 3 colour samples and grey with alpha 2 - 1 = 1; that count alone picks the
  // colour space below.
  const std::size_t colour = has_alpha ? channels - 1 : channels;
  const std::size_t count = std::size_t{width} * height;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.colour_space = colour == 1 ? "DeviceGray" : "DeviceRGB";
  image.samples.reserve(count * colour);
  std::vector<std::uint8_t> alpha;
  if (has_alpha) alpha.reserve(count);
  bool translucent = false;
  // Stops at whichever ends first, the buffer or width times height pixels, and a partial pixel at
  // the end is never read.
  for (std::size_t at = 0; at + channels <= pixels.size() && at / channels < count; at += channels) {
    image.samples.insert(image.samples.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                         pixels.begin() + static_cast<std::ptrdiff_t>(at + colour));
    if (has_alpha) {
      alpha.push_back(pixels[at + colour]);
      translucent = translucent || alpha.back() != 255;
    }
  }
  // One alpha byte below 255 keeps the whole plane, so 255, 255, 254 is stored in full. Without an
  // alpha channel the flag stays false and image.alpha is left untouched.
  if (translucent) image.alpha = std::move(alpha);
  return image;
}

// The classic libpng reader: the simplified one converts to sRGB, reading 16-bit samples as
// linear light and applying a gamma chunk, where a picture's samples are to be kept as stored.
// libpng reports errors by a long jump, so the two functions that can take one hold no object
// with a destructor; everything they fill is made before them.
struct PngSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  // Fixed storage lets png_fail keep the text without allocating, and it is still there after the
  // jump for decode_png to read.
  std::array<char, 128> message{};
};

void png_read_from_source(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Only checked counts advance the position, so it never passes the size and this subtraction
  // cannot wrap. png_error does not return, so the copy below runs only when enough bytes remain.
  if (count > source->size - source->at) png_error(png, "short image data");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

// libpng requires that its error callback never returns. The text is cut to 127 characters plus
// the terminator, then control lands in the setjmp of whichever read function is running, which
// returns false.
[[noreturn]] void png_fail(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message.data(), source->message.size(), "%s", message);
  png_longjmp(png, 1);
}

// An empty callback keeps libpng from printing warnings to stderr; decoding simply goes on.
void png_warn(png_structp, png_const_charp) {}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  explicit PngReader(PngSource& source) {
    // libpng keeps the address of the source as its error pointer, so the source must outlive the
    // reader; decode_png declares it first for that reason. Either creation can yield null, which
    // the caller has to test.
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, png_fail, png_warn);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  // Runs on each return from decode_png, also after a libpng error, because the jump ends inside a
  // read function that then returns normally.
  ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// Reads up to the first image data and sets the transformations: palettes, low bit depths and
// transparency chunks expanded, 16-bit samples stripped to their high byte, no gamma applied.
bool png_read_header(png_structp png, png_infop info, PngSource* source) {
  // The jump point must be set before any call that can fail, and it is valid only until this
  // function returns. That is why png_read_rows sets its own.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, source, png_read_from_source);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_packing(png);
  (void)png_set_interlace_handling(png);
  // Brings the info structure in line with the transformations, so the channel count, row size and
  // colour type asked for later describe the output. A palette picture 100 pixels wide with
  // transparency then reports 4 channels and 400 bytes a row.
  png_read_update_info(png, info);
  return true;
}

bool png_read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  // Handles all passes of an interlaced picture itself, so it needs pointers to every row of the
  // full picture at once.
  png_read_image(png, rows);
  return true;
}

std::expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  PngSource source{bytes.data(), bytes.size()};
  PngReader reader(source);
  if (reader.png == nullptr || reader.info == nullptr) return std::unexpected(image_failure_note("out of memory"));
  if (!png_read_header(reader.png, reader.info, &source))
    return std::unexpected(image_error_note(source.message.data()));
  const std::uint32_t width = png_get_image_width(reader.png, reader.info);
  const std::uint32_t height = png_get_image_height(reader.png, reader.info);
  // Tests the size libpng itself read, before the frame is allocated.
  if (too_large(width, height)) return std::unexpected(pixel_limit_note());
  const std::size_t channels = png_get_channels(reader.png, reader.info);
  const std::size_t line = png_get_rowbytes(reader.png, reader.info);
  // split_pixels steps through the frame with one byte per sample and no padding between rows, so
  // any other row size is refused.
  if (channels == 0 || line != channels * width) return std::unexpected(image_failure_note("image too large"));
  // Dividing avoids an overflow in line * height. With 1000 rows a row may take 67,108 bytes,
  // which is 16,777 RGBA pixels.
  if (line > kPngDecoderMemory / std::max<std::size_t>(height, 1)) {
    return std::unexpected(image_error_note("the picture needs more than the decoder's 64 MiB of memory"));
  }
  std::vector<std::uint8_t> frame(line * height);
  std::vector<png_bytep> rows(height);
  // The pointers lead into the frame, which must not be resized until the rows are read.
  for (std::size_t y = 0; y < height; ++y) rows[y] = frame.data() + y * line;
  if (!png_read_rows(reader.png, rows.data())) return std::unexpected(image_error_note(source.message.data()));
  const bool has_alpha = (png_get_color_type(reader.png, reader.info) & PNG_COLOR_MASK_ALPHA) != 0;
  return split_pixels(frame, channels, has_alpha, width, height);
}

struct StbFree {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

std::expected<DecodedImage, std::string> decode_gif(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as an int, so longer data is refused before the cast could change
  // its value.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(pixel_limit_note());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    return std::unexpected(image_error_note(stbi_failure_reason()));
  }
  // Four bytes are counted per pixel: 5000 by 4000 gives exactly 80,000,000 and passes, 5000 by
  // 4001 does not. The header alone supplies these sides, so the test comes before the pixels are
  // allocated.
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) * 4 > kMaxGifDecodedBytes) {
    return std::unexpected(pixel_limit_note());
  }
  if (base::gif_picture_exceeds_data(bytes)) return std::unexpected(short_image_data_note());
  // The final 4 asks for RGBA whatever the channel count reported. The call writes width and
  // height anew, so they are tested again below.
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
  if (!pixels) return std::unexpected(image_error_note(stbi_failure_reason()));
  if (width <= 0 || height <= 0 || too_large(std::uint64_t(width), std::uint64_t(height))) {
    return std::unexpected(pixel_limit_note());
  }
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::span<const std::uint8_t> rgba(pixels.get(), std::size_t{w} * h * 4);
  bool grey = true;
  // Ends at the first pixel whose red, green and blue differ: 10, 10, 10 goes on, 10, 10, 11
  // stops. Alpha plays no part.
  for (std::size_t at = 0; at < rgba.size() && grey; at += 4)
    grey = rgba[at] == rgba[at + 1] && rgba[at] == rgba[at + 2];
  if (!grey) return split_pixels(rgba, 4, true, w, h);
  // A grey picture keeps one sample per pixel: its red byte.
  std::vector<std::uint8_t> grey_alpha;
  // Four bytes become two, so 6 pixels shrink from 24 bytes to 12.
  grey_alpha.reserve(rgba.size() / 2);
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    grey_alpha.push_back(rgba[at]);
    grey_alpha.push_back(rgba[at + 3]);
  }
  return split_pixels(grey_alpha, 2, true, w, h);
}

}  // namespace

std::expected<DecodedImage, std::string> decode_image_samples(std::span<const std::uint8_t> bytes) {
  const auto size = image_pixel_size(bytes);
  if (!size) return std::unexpected(image_failure_note("unreadable header"));
  // Refuses by the stated size before either decoder starts.
  if (too_large(size->first, size->second)) return std::unexpected(pixel_limit_note());
  if (is_png(bytes)) return decode_png(bytes);
  if (is_gif(bytes)) return decode_gif(bytes);
  return std::unexpected(image_failure_note("not a PNG or GIF"));
}

}  // namespace quirelet::xfa
