// Signature pictures: the byte limit is checked before anything is decoded and the pixel limit
// before the pixels are, so a hostile file costs at most 4 megapixels and 32 MiB of decoder
// memory. libjpeg reports errors through error_exit, which here jumps back out; the frames it
// jumps over hold only plain C state.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "quirelet/engine/signature_images.hpp"
#include "quirelet/platform/file_read.hpp"

namespace quirelet::engine {
namespace {

using Error = SignatureImageError;
using Loaded = std::expected<SignatureImage, Error>;

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};
using DecodeResult = std::expected<Decoded, Error>;

enum class Format : std::uint8_t { Png, Jpeg, Other };

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

Format recognise(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kPng{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::array<std::uint8_t, 3> kJpeg{0xFF, 0xD8, 0xFF};
  if (starts_with(bytes, kPng)) return Format::Png;
  if (starts_with(bytes, kJpeg)) return Format::Jpeg;
  return Format::Other;
}

bool too_many_pixels(std::uint32_t width, std::uint32_t height) {
  return width == 0 || height == 0 || std::uint64_t{width} * height > kMaxSignaturePixels;
}

Error decode_error(std::string text) {
  return Error{Error::Decode{std::move(text)}};
}

// The simplified libpng reader keeps its state in the png_image, freed on every path.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  std::string message() const { return image.message[0] != '\0' ? image.message : "unknown error"; }
};

DecodeResult decode_png(std::span<const std::uint8_t> bytes) {
  PngImage png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(decode_error(png.message()));
  }
  if (png.image.width > kMaxSignatureSide || png.image.height > kMaxSignatureSide) {
    return std::unexpected(decode_error("the image is larger than the limits"));
  }
  if (too_many_pixels(png.image.width, png.image.height)) return std::unexpected(Error{Error::TooLarge{}});
  png.image.format = PNG_FORMAT_RGBA;
  Decoded decoded{png.image.width, png.image.height, {}};
  decoded.rgba.resize(PNG_IMAGE_SIZE(png.image));
  if (png_image_finish_read(&png.image, nullptr, decoded.rgba.data(), 0, nullptr) == 0) {
    return std::unexpected(decode_error(png.message()));
  }
  return decoded;
}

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

void silence(j_common_ptr, int) {}

enum class JpegOutcome : std::uint8_t { Done, Failed, TooLarge };

// Reads into `rgb`, which the caller owns, so that nothing with a destructor lives in this frame.
JpegOutcome read_jpeg(std::span<const std::uint8_t> bytes, JpegErrors& errors, std::vector<std::uint8_t>& rgb,
                      std::uint32_t& width, std::uint32_t& height) {
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error_exit;
  errors.manager.emit_message = silence;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return JpegOutcome::Failed;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxSignatureDecoderBytes);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > kMaxSignatureSide || cinfo.image_height > kMaxSignatureSide) {
    std::snprintf(errors.message, sizeof errors.message, "the image is larger than the limits");
    jpeg_destroy_decompress(&cinfo);
    return JpegOutcome::Failed;
  }
  if (too_many_pixels(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return JpegOutcome::TooLarge;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  width = cinfo.output_width;
  height = cinfo.output_height;
  const std::size_t stride = std::size_t{width} * 3;
  rgb.resize(stride * height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return JpegOutcome::Done;
}

DecodeResult decode_jpeg(std::span<const std::uint8_t> bytes) {
  JpegErrors errors{};
  std::vector<std::uint8_t> rgb;
  Decoded decoded;
  switch (read_jpeg(bytes, errors, rgb, decoded.width, decoded.height)) {
    case JpegOutcome::Failed:
      return std::unexpected(decode_error(errors.message[0] != '\0' ? errors.message : "unknown error"));
    case JpegOutcome::TooLarge: return std::unexpected(Error{Error::TooLarge{}});
    case JpegOutcome::Done: break;
  }
  decoded.rgba.resize(rgb.size() / 3 * 4);
  for (std::size_t source = 0, target = 0; source + 2 < rgb.size(); source += 3, target += 4) {
    decoded.rgba[target] = rgb[source];
    decoded.rgba[target + 1] = rgb[source + 1];
    decoded.rgba[target + 2] = rgb[source + 2];
    decoded.rgba[target + 3] = 255;
  }
  return decoded;
}

// zlib's fastest level (Z_BEST_SPEED): the copy is re-encoded on every pick and every start-up.
constexpr int kFastDeflateLevel = 1;

// Where the full libpng writer sends the file: a buffer reserved up front for the largest file
// allowed, so appending never allocates inside libpng's frames and a longer file stops the
// writer as too large.
struct PngSink {
  std::vector<std::uint8_t> bytes;
  bool too_large = false;
  std::array<char, 200> message{};
};

[[noreturn]] void png_sink_error(png_structp png, png_const_charp text) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message.data(), sink->message.size(), "%s", text != nullptr ? text : "unknown error");
  png_longjmp(png, 1);
}

void png_sink_warning(png_structp, png_const_charp) {}

void png_sink_write(png_structp png, png_bytep data, std::size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (length > kMaxSignatureFileBytes - sink->bytes.size()) {
    sink->too_large = true;
    png_error(png, "the PNG is larger than the limit");
  }
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void png_sink_flush(png_structp) {}

// The frames libpng jumps out of hold only plain C state; false when it reported an error.
bool write_png_rows(png_structp png, png_infop info, const Decoded& decoded, PngSink& sink) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, &sink, png_sink_write, png_sink_flush);
  png_set_IHDR(png, info, decoded.width, decoded.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kFastDeflateLevel);
  // Adaptive filtering: each row takes the filter libpng judges best for it.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{decoded.width} * 4;
  for (std::uint32_t y = 0; y < decoded.height; ++y) {
    png_write_row(png, decoded.rgba.data() + y * stride);
  }
  png_write_end(png, info);
  return true;
}

// Written through the full libpng interface: the simplified writer has no say over the deflate
// level, and its own fast mode gives up row filtering.
std::expected<std::vector<std::uint8_t>, Error> encode_png(const Decoded& decoded) {
  PngSink sink;
  sink.bytes.reserve(kMaxSignatureFileBytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_sink_error, png_sink_warning);
  if (png == nullptr) return std::unexpected(decode_error("the PNG writer could not be set up"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(decode_error("the PNG writer could not be set up"));
  }
  const bool written = write_png_rows(png, info, decoded, sink);
  png_destroy_write_struct(&png, &info);
  if (sink.too_large) return std::unexpected(Error{Error::TooLarge{}});
  if (!written) return std::unexpected(decode_error(sink.message[0] != '\0' ? sink.message.data() : "unknown error"));
  return std::move(sink.bytes);
}

}  // namespace

std::string SignatureImageError::describe() const {
  struct Visitor {
    std::string operator()(const NotPngOrJpeg&) const { return "Choose a PNG or JPEG image."; }
    std::string operator()(const TooLarge&) const {
      return "Choose an image smaller than 4 MiB and 4 megapixels (at most 4096 pixels per side).";
    }
    std::string operator()(const Read& read) const { return "Couldn't read the signature image: " + read.error; }
    std::string operator()(const Decode& decode) const {
      return "Couldn't decode the signature image: " + decode.error;
    }
  };
  return std::visit(Visitor{}, kind);
}

namespace {

// Anything that does not start like a JPEG goes to the PNG reader, which names what it found.
Loaded decode_signature_bytes(std::span<const std::uint8_t> bytes, Format format) {
  auto decoded = format == Format::Jpeg ? decode_jpeg(bytes) : decode_png(bytes);
  if (!decoded) return std::unexpected(decoded.error());
  auto png = encode_png(*decoded);
  if (!png) return std::unexpected(png.error());
  return SignatureImage{base::SharedBytes(std::move(*png)), base::SharedBytes(std::move(decoded->rgba)), decoded->width,
                        decoded->height};
}

}  // namespace

Loaded load_signature_image(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxSignatureFileBytes) return std::unexpected(Error{Error::TooLarge{}});
  const Format format = recognise(bytes);
  if (format == Format::Other) return std::unexpected(Error{Error::NotPngOrJpeg{}});
  return decode_signature_bytes(bytes, format);
}

Loaded read_signature_image_file(const std::filesystem::path& path) {
  const auto bytes = platform::read_file(path.string(), kMaxSignatureFileBytes + 1);
  if (!bytes) return std::unexpected(Error{Error::Read{bytes.error().message()}});
  return load_signature_image(*bytes);
}

Loaded decode_saved_signature_image(std::span<const std::uint8_t> bytes) {
  // The size limit still holds: a settings file edited by hand must not make the window decode
  // an arbitrarily large picture at start-up.
  if (bytes.size() > kMaxSignatureFileBytes) return std::unexpected(Error{Error::TooLarge{}});
  return decode_signature_bytes(bytes, recognise(bytes));
}

}  // namespace quirelet::engine
