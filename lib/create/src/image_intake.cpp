// Which kind of file a new document is made from, and the choice of reader for an image file.
#include "quirelet/create/image_intake.hpp"

#include <algorithm>
#include <cctype>

#include "byte_reading.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::create {
namespace {

using detail::le32;
using detail::starts_with;
using namespace std::string_view_literals;

// Shared by both refusals in images_to_pdf: fewer than two bytes, and no known signature.
constexpr std::string_view kUnknownImage = "use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n"sv;
// The sv suffix keeps the embedded zero bytes. Without it the view would be built from a C string
// and end at the first zero, which here is the very first byte, leaving an empty signature.
constexpr std::string_view kJp2Signature = "\x00\x00\x00\x0cjP  \r\n\x87\n"sv;
constexpr std::string_view kJ2kCodestream = "\xff\x4f\xff\x51"sv;

// The two byte orders of TIFF: little-endian files start with II and 42 as a low byte then zero,
// big-endian files with MM and zero then 42. The zero belongs to the test, so these literals need
// sv as well.
bool is_tiff(std::span<const std::uint8_t> bytes) {
  return starts_with(bytes, "II*\x00"sv) || starts_with(bytes, "MM\x00*"sv);
}

// Accepts both the boxed JP2 file and the bare codestream; read_jpeg2000 makes the same
// distinction again to find the size.
bool is_jpeg2000(std::span<const std::uint8_t> bytes) {
  return starts_with(bytes, kJp2Signature) || starts_with(bytes, kJ2kCodestream);
}

// The header may follow leading bytes, so the mark is searched for rather than expected at offset
// 0. It must lie wholly within the first 1024 bytes: the last start that still matches is 1019.
bool has_pdf_header(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 5) return false;
  const std::size_t window = std::min<std::size_t>(bytes.size(), 1024);
  const std::string_view head = base::text_view(bytes.first(window));
  return head.find("%PDF-") != std::string_view::npos;
}

bool has_image_signature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return false;
  if (starts_with(bytes, "\xff\xd8"sv) || starts_with(bytes, kPngSignature) || is_tiff(bytes) ||
      starts_with(bytes, "GIF8"sv) || is_jpeg2000(bytes)) {
    return true;
  }
  // Two letters are weak evidence, since plain text can begin with BM too, so the 32-bit value at
  // offset 14 must also be one of the listed sizes. Reading it touches bytes 14 to 17, hence the
  // minimum of 18.
  if (bytes.size() >= 18 && starts_with(bytes, "BM"sv)) {
    const std::uint32_t header = le32(bytes, 14);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124;
  }
  return false;
}

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; });
}

}  // namespace

// Describes one 8-bit gray sample per pixel, which is the layout of the alpha vectors stored
// beside it. PDF requires DeviceGray for a soft mask image.
cos::CosDictionary soft_mask_dictionary(std::uint32_t width, std::uint32_t height) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Image"));
  dict.set("Width", cos::CosObject(static_cast<std::int64_t>(width)));
  dict.set("Height", cos::CosObject(static_cast<std::int64_t>(height)));
  dict.set("ColorSpace", cos::CosObject::new_name("DeviceGray"));
  dict.set("BitsPerComponent", cos::CosObject(8));
  return dict;
}

// Picks the smallest form that loses nothing: one byte per pixel when all are gray, and no mask
// when all are opaque. The pixels (10,10,10,255) and (20,20,20,128) become gray data 10, 20 and
// alpha 255, 128. The pixel count comes from the buffer, so the caller must pass four bytes for
// each of width times height pixels.
PreparedImage PreparedImage::from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                       double x_dpi, double y_dpi) {
  const std::size_t pixels = rgba.size() / 4;
  bool gray = true;
  bool opaque = true;
  // Both answers are needed before copying starts, because they fix the layout of all the output.
  // The scan stops early once a coloured and a translucent pixel have been seen.
  for (std::size_t i = 0; i < pixels && (gray || opaque); ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    gray = gray && p[0] == p[1] && p[1] == p[2];
    opaque = opaque && p[3] == 255;
  }
  PreparedImage image;
  image.data.reserve(pixels * (gray ? 1 : 3));
  std::vector<std::uint8_t> alpha;
  if (!opaque) alpha.reserve(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    image.data.insert(image.data.end(), p, p + (gray ? 1 : 3));
    if (!opaque) alpha.push_back(p[3]);
  }
  image.dict.set("ColorSpace", cos::CosObject::new_name(gray ? "DeviceGray" : "DeviceRGB"));
  image.dict.set("BitsPerComponent", cos::CosObject(8));
  if (!opaque) image.soft_mask = SoftMask{soft_mask_dictionary(width, height), std::move(alpha)};
  image.width = width;
  image.height = height;
  image.x_dpi = x_dpi;
  image.y_dpi = y_dpi;
  return image;
}

// Content outranks the name: a PDF called notes.txt is still a PDF. The extension counts only for
// text, which has no signature to test, and a file that fits none of the three gives nullopt.
std::optional<InputKind> classify_input_file(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (has_pdf_header(bytes)) return InputKind::Pdf;
  if (has_image_signature(bytes)) return InputKind::Image;
  if (ends_with_ignoring_case(name, ".txt") || ends_with_ignoring_case(name, ".text")) return InputKind::Text;
  return std::nullopt;
}

// Tests the leading bytes itself instead of calling has_image_signature, so support for another
// format has to be added in both places. The name serves only for error messages here; the
// extension plays no part in the choice.
std::expected<std::vector<PreparedImage>, OpenError> images_to_pdf(std::string_view name,
                                                                   std::span<const std::uint8_t> bytes) {
  // Lifts a single-picture result into a list of one, so those readers return the same type as the
  // TIFF reader, which gives a list itself. An error passes through unchanged.
  const auto one =
      [](std::expected<PreparedImage, OpenError> image) -> std::expected<std::vector<PreparedImage>, OpenError> {
    if (!image) return std::unexpected(std::move(image.error()));
    std::vector<PreparedImage> list;
    list.push_back(std::move(*image));
    return list;
  };
  if (bytes.size() < 2) return std::unexpected(file_error(name, kUnknownImage));
  if (starts_with(bytes, "\xff\xd8"sv)) return one(read_jpeg_header(name, bytes));
  if (starts_with(bytes, kPngSignature)) return one(decode_png_image(name, bytes));
  if (is_tiff(bytes)) return decode_tiff_images(name, bytes);
  if (starts_with(bytes, "BM"sv)) return one(decode_general_image(name, bytes, GeneralFormat::Bmp));
  if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) {
    return one(decode_general_image(name, bytes, GeneralFormat::Gif));
  }
  if (is_jpeg2000(bytes)) return one(read_jpeg2000(name, bytes));
  return std::unexpected(file_error(name, kUnknownImage));
}

}  // namespace quirelet::create
