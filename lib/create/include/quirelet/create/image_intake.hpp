#pragma once
// Image files read into pictures that a PDF page can show. JPEG and JPEG 2000 files are kept
// as they are; PNG, TIFF, GIF and BMP files are decoded to 8-bit samples (1-bit gray TIFF pages
// stay 1-bit) with their alpha split off.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/object.hpp"
#include "quirelet/create/open_error.hpp"

namespace quirelet::create {

enum class InputKind : std::uint8_t { Pdf, Image, Text };

struct SoftMask {
  cos::CosDictionary dict;
  std::vector<std::uint8_t> alpha;  // one byte per pixel
};

// One picture, ready to become an image XObject.
struct PreparedImage {
  cos::CosDictionary dict;         // ColorSpace and BitsPerComponent, or the pass-through entries
  std::vector<std::uint8_t> data;  // raw samples row after row, or the whole file when encoded
  std::optional<SoftMask> soft_mask;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double x_dpi = 72;
  double y_dpi = 72;
  bool encoded = false;  // data is already DCT or JPX data, stored unchanged

  // Gray when every pixel has R = G = B, a soft mask when some alpha is below 255.
  [[nodiscard]] static PreparedImage from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                               std::uint32_t height, double x_dpi, double y_dpi);
};

enum class GeneralFormat : std::uint8_t { Gif, Bmp };

// Whether a file is a PDF, an image or a text file by its first bytes (and, for text, its name).
[[nodiscard]] std::optional<InputKind> classify_input_file(std::string_view name, std::span<const std::uint8_t> bytes);

// The pictures of one image file: one per TIFF page, one for every other format.
[[nodiscard]] std::expected<std::vector<PreparedImage>, OpenError> images_to_pdf(std::string_view name,
                                                                                 std::span<const std::uint8_t> bytes);

[[nodiscard]] std::expected<PreparedImage, OpenError> decode_general_image(std::string_view name,
                                                                           std::span<const std::uint8_t> bytes,
                                                                           GeneralFormat format);
[[nodiscard]] std::expected<PreparedImage, OpenError> decode_png_image(std::string_view name,
                                                                       std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<std::vector<PreparedImage>, OpenError> decode_tiff_images(
    std::string_view name, std::span<const std::uint8_t> bytes);

// Header readers of the files that are embedded without decoding.
[[nodiscard]] std::expected<PreparedImage, OpenError> read_jpeg_header(std::string_view name,
                                                                       std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<PreparedImage, OpenError> read_jpeg2000(std::string_view name,
                                                                    std::span<const std::uint8_t> bytes);

struct Jp2Box {
  std::string type;  // four bytes
  std::span<const std::uint8_t> payload;
};
// The boxes one after another; stops at the first box it cannot read.
[[nodiscard]] std::vector<Jp2Box> parse_jp2_boxes(std::span<const std::uint8_t> bytes);

// [1 0 1 0 1 0 1 0], the Decode array of Adobe's inverted CMYK JPEG files.
[[nodiscard]] cos::CosObject inverted_cmyk_decode();

// The soft-mask dictionary of a picture of this size.
[[nodiscard]] cos::CosDictionary soft_mask_dictionary(std::uint32_t width, std::uint32_t height);

}  // namespace quirelet::create
