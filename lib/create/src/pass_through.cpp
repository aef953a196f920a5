// JPEG and JPEG 2000 files embedded as they are: only their headers are read, for the size,
// the colour space and the resolution.
#include <cmath>

#include "byte_reading.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/create/image_intake.hpp"

namespace quirelet::create {
namespace {

using detail::be16;
using detail::be32;
using detail::be64;
using namespace std::string_view_literals;

// The limit for each side on its own, checked after either way of finding the size.
constexpr std::uint32_t kMaxJpeg2000Side = 100000;

// Keeps a copy of the whole file as the data. The encoded flag makes store_image write those bytes
// unchanged, so the dictionary passed in must already name the matching filter.
PreparedImage encoded_image(cos::CosDictionary dict, std::span<const std::uint8_t> bytes, std::uint32_t width,
                            std::uint32_t height, double x_dpi, double y_dpi) {
  PreparedImage image;
  image.dict = std::move(dict);
  image.data.assign(bytes.begin(), bytes.end());
  image.width = width;
  image.height = height;
  image.x_dpi = x_dpi;
  image.y_dpi = y_dpi;
  image.encoded = true;
  return image;
}

// Returns a pointer into the given vector, valid only while that vector lives, or null when no box
// has the type. Types are four characters, with trailing spaces counted, as in "res ".
const Jp2Box* first_box(const std::vector<Jp2Box>& boxes, std::string_view type) {
  for (const Jp2Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// Grid points per metre of one resolution box, as pixels per inch; 72 and 72 when unusable.
std::pair<double, double> jp2_resolution(const std::vector<Jp2Box>& header) {
  const Jp2Box* res = first_box(header, "res ");
  if (res == nullptr) return {72, 72};
  // The first resd or resc box in file order decides, whichever it is. If it is too short or gives
  // an unusable value, the search ends and the default applies.
  for (const Jp2Box& box : parse_jp2_boxes(res->payload)) {
    if (box.type != "resd" && box.type != "resc") continue;
    if (box.payload.size() < 10) break;
    // Each value is a 16-bit fraction with a signed power of ten. With 300, 254 and exponent 4 it
    // is 300 / 254 * 10000, about 11811 per metre, and times 0.0254 that is 300 per inch. A zero
    // denominator gives 0, which the later test refuses.
    const auto ratio = [&](std::size_t at, std::size_t exponent_at) {
      const double num = be16(box.payload, at);
      const double den = be16(box.payload, at + 2);
      if (den == 0) return 0.0;
      return num / den * std::pow(10.0, static_cast<std::int8_t>(box.payload[exponent_at]));
    };
    // The box stores the vertical value first, while the returned pair is horizontal first.
    const double vertical = ratio(0, 8) * 0.0254;
    const double horizontal = ratio(4, 9) * 0.0254;
    if (vertical > 1 && horizontal > 1) return {horizontal, vertical};
    break;
  }
  return {72, 72};
}

}  // namespace

// Builds 1 0 four times, one pair per ink, which makes a PDF reader flip each sample.
cos::CosObject inverted_cmyk_decode() {
  cos::CosArray values;
  for (int i = 0; i < 4; ++i) {
    values.emplace_back(1);
    values.emplace_back(0);
  }
  return values;
}

// Walks the marker segments up to the first frame header, collecting resolution and the Adobe mark
// on the way. Those two count only when they stand before the frame header, because the walk ends
// there.
std::expected<PreparedImage, OpenError> read_jpeg_header(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return std::unexpected(file_error(name, "not a JPEG file"));
  if (bytes.size() < 6) return std::unexpected(file_error(name, "no image size"));
  double x_dpi = 72;
  double y_dpi = 72;
  bool adobe = false;
  std::size_t at = 2;
  std::span<const std::uint8_t> frame;
  while (true) {
    // at never passes the end, since each segment end is checked against the size below, so this
    // subtraction cannot wrap. Four bytes cover the marker and its length field.
    if (bytes.size() - at < 4) return std::unexpected(file_error(name, "no image size"));
    if (bytes[at] != 0xFF) {
      ++at;
      continue;
    }
    const std::uint8_t marker = bytes[at + 1];
    // These markers stand alone with no length field, so reading one would take the following
    // bytes for a length.
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. A length of 16 at offset 2 gives end
    // 20 and a payload of 14 bytes from offset 6. Below 2 the payload size would wrap.
    const std::size_t length = be16(bytes, at + 2);
    const std::size_t end = at + 2 + length;
    if (length < 2 || end > bytes.size()) return std::unexpected(file_error(name, "truncated"));
    const auto payload = bytes.subspan(at + 4, end - at - 4);
    if (marker == 0xE0 && detail::starts_with(payload, "JFIF\x00"sv) && payload.size() >= 12) {
      const double h = be16(payload, 8);
      const double v = be16(payload, 10);
      if (h != 0 && v != 0) {
        // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes 299.72. Any other
        // unit states only a pixel ratio, and 72 stays.
        if (payload[7] == 1) {
          x_dpi = h;
          y_dpi = v;
        } else if (payload[7] == 2) {
          x_dpi = h * 2.54;
          y_dpi = v * 2.54;
        }
      }
    } else if (marker == 0xEE && detail::starts_with(payload, "Adobe"sv)) {
      adobe = true;
    } else if (marker == 0xDA) {
      return std::unexpected(file_error(name, "no image size"));
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frame = payload;
      break;
    }
    at = end;
  }
  // The payload holds the sample precision in byte 0, then height, width and the component count
  // in byte 5, so six bytes are needed.
  if (frame.size() < 6) return std::unexpected(file_error(name, "bad frame header"));
  const std::uint32_t height = be16(frame, 1);
  const std::uint32_t width = be16(frame, 3);
  if (width == 0 || height == 0) return std::unexpected(file_error(name, "no image size"));
  const unsigned components = frame[5];
  const char* space = components == 1   ? "DeviceGray"
                      : components == 3 ? "DeviceRGB"
                      : components == 4 ? "DeviceCMYK"
                                        : nullptr;
  if (space == nullptr) {
    return std::unexpected(file_error(name, std::to_string(components) + " colour components are not supported"));
  }
  cos::CosDictionary dict;
  // Adobe CMYK files store their inks inverted; without this array the picture would show as a
  // negative.
  if (components == 4 && adobe) dict.set("Decode", inverted_cmyk_decode());
  dict.set("ColorSpace", cos::CosObject::new_name(space));
  dict.set("BitsPerComponent", cos::CosObject(8));
  dict.set("Filter", cos::CosObject::new_name("DCTDecode"));
  return encoded_image(std::move(dict), bytes, width, height, x_dpi, y_dpi);
}

// Reads one level of boxes; for nested ones, call it again on a payload. Payloads are views into
// the input, so the input must outlive the result. Damaged data ends the list early instead of
// raising an error.
std::vector<Jp2Box> parse_jp2_boxes(std::span<const std::uint8_t> bytes) {
  std::vector<Jp2Box> boxes;
  std::size_t at = 0;
  while (bytes.size() - at >= 8) {
    const std::uint32_t lbox = be32(bytes, at);
    std::uint64_t length = lbox;
    std::size_t header = 8;
    // A length of 0 means the box runs to the end of the data; 1 means a 64-bit length follows the
    // type, which makes the header 16 bytes long.
    if (lbox == 0) {
      length = bytes.size() - at;
    } else if (lbox == 1) {
      if (bytes.size() - at < 16) break;
      length = be64(bytes, at + 8);
      header = 16;
    }
    // A box shorter than its own header would give a payload size that wraps, so parsing stops
    // here.
    if (length < header) break;
    // A box that claims more than is left is cut to what there is. Comparing with the remaining
    // size first avoids overflow from a huge 64-bit length.
    const std::size_t end = length > bytes.size() - at ? bytes.size() : at + static_cast<std::size_t>(length);
    std::string type(base::text_view(bytes.subspan(at + 4, 4)));
    boxes.push_back({std::move(type), bytes.subspan(at + header, end - at - header)});
    at = end;
  }
  return boxes;
}

// A boxed file gives its size in ihdr inside jp2h. A bare codestream gives it in the size segment
// right at its start and has no resolution, so 72 stays.
std::expected<PreparedImage, OpenError> read_jpeg2000(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  double x_dpi = 72;
  double y_dpi = 72;
  if (detail::starts_with(bytes, "\x00\x00\x00\x0cjP  \r\n\x87\n"sv)) {
    const auto top = parse_jp2_boxes(bytes);
    const Jp2Box* jp2h = first_box(top, "jp2h");
    if (jp2h == nullptr) return std::unexpected(file_error(name, "a JPEG 2000 file without a header"));
    const auto header = parse_jp2_boxes(jp2h->payload);
    const Jp2Box* ihdr = first_box(header, "ihdr");
    if (ihdr == nullptr) return std::unexpected(file_error(name, "a JPEG 2000 file without image size"));
    std::tie(x_dpi, y_dpi) = jp2_resolution(header);
    if (ihdr->payload.size() < 8) return std::unexpected(file_error(name, "bad image header"));
    // ihdr stores height before width.
    height = be32(ihdr->payload, 0);
    width = be32(ihdr->payload, 4);
  } else {
    if (bytes.size() < 24) return std::unexpected(file_error(name, "a damaged JPEG 2000 codestream"));
    // The image area is the grid extent minus its offset: 1000 with offset 200 gives 800. The
    // 64-bit type lets an offset beyond the extent come out negative and be refused, where
    // unsigned arithmetic would wrap.
    const std::int64_t w = std::int64_t{be32(bytes, 8)} - be32(bytes, 16);
    const std::int64_t h = std::int64_t{be32(bytes, 12)} - be32(bytes, 20);
    if (w <= 0 || h <= 0) return std::unexpected(file_error(name, "a damaged JPEG 2000 codestream"));
    width = static_cast<std::uint64_t>(w);
    height = static_cast<std::uint64_t>(h);
  }
  if (width < 1 || width > kMaxJpeg2000Side || height < 1 || height > kMaxJpeg2000Side) {
    return std::unexpected(file_error(name, "unusual JPEG 2000 image size"));
  }
  // No ColorSpace is set: PDF lets JPXDecode images leave it out and take it from the data itself.
  cos::CosDictionary dict;
  dict.set("Filter", cos::CosObject::new_name("JPXDecode"));
  return encoded_image(std::move(dict), bytes, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                       x_dpi, y_dpi);
}

}  // namespace quirelet::create
