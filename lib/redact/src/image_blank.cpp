// Image blanking: the image's geometry is worked out from its dictionary, its samples decoded,
// the pixels whose centres fall inside an area overwritten in place, and the result packed into
// a new Flate stream. Every obstacle answers CannotBlank, and the caller then removes the
// drawing, so pixels under a mark never survive because they could not be decoded.
#include "quirelet/redact/image_blank.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "quirelet/redact/rewrite.hpp"

namespace quirelet::redact {
namespace {

// Limits decoded data to 1 GiB, both for the decoder and for the row size worked out from the
// dictionary.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;
// 2^26 is 67,108,864 pixels, for example an image of 8192 by 8192.
constexpr std::uint64_t kMaxPixels = 1ULL << 26;

// Sample layout as the dictionary declares it. bits_per_pixel covers all components together, so
// 8-bit RGB has 24.
struct Geometry {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bits_per_pixel = 0;
  bool stencil = false;
  // Stencil masks only: covered bits are set to 1 (unpainted under the default decoding).
  bool blank_to_one = false;
};

// A chain passes only when each of its filters can be written back; a single other name in it
// refuses the image. No filter at all, or an empty list, is accepted because the samples are then
// stored raw.
bool filters_reencodable(const cos::CosObject* filter) {
  if (filter == nullptr) return true;
  if (const auto name = filter->name()) return is_reencodable_filter(*name);
  const cos::CosArray* list = filter->as_array();
  if (list == nullptr) return false;
  return std::ranges::all_of(*list, [](const cos::CosObject& item) {
    const auto name = item.name();
    return name && is_reencodable_filter(*name);
  });
}

// Turns the signed integer into an unsigned one only after values below 1 are refused, so a
// negative size cannot become a huge one.
std::optional<std::uint64_t> dimension(const cos::CosDictionary& dict, std::string_view key) {
  const auto value = dict.get_integer(key);
  if (!value || *value < 1) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

// Gives the number of samples stored per pixel. A family not handled here, such as DeviceN, gives
// nothing, and geometry_of then refuses the image.
std::optional<std::uint64_t> components_of(const cos::CosDocument& document, const cos::CosObject& value) {
  // Declared outside the branch because space may point into the loaded object, which has to stay
  // alive until the end of the function.
  cos::ObjectRef held;
  const cos::CosObject* space = &value;
  if (const cos::ObjectId* ref = value.as_reference()) {
    held = document.get_object(ref->number);
    if (held == nullptr) return std::nullopt;
    space = held.get();
  }
  std::optional<std::string_view> family = space->name();
  const cos::CosArray* array = space->as_array();
  // A colour space with parameters is an array whose first item names the family. Indexed stores
  // one palette index per pixel whatever its base space, so it belongs to the one-component names.
  if (!family && array != nullptr && !array->empty()) family = (*array)[0].name();
  if (!family) return std::nullopt;
  static constexpr std::array<std::string_view, 6> kOne = {"DeviceGray", "G", "CalGray", "Indexed", "I", "Separation"};
  static constexpr std::array<std::string_view, 4> kThree = {"DeviceRGB", "RGB", "CalRGB", "Lab"};
  if (std::ranges::find(kOne, *family) != kOne.end()) return 1;
  if (std::ranges::find(kThree, *family) != kThree.end()) return 3;
  if (*family == "DeviceCMYK" || *family == "CMYK") return 4;
  // ICCBased has no fixed component count; it is read from N in the profile stream, the second
  // array item.
  if (*family != "ICCBased" || array == nullptr || array->size() < 2) return std::nullopt;
  const cos::ObjectRef profile = document.resolve((*array)[1]);
  const cos::CosStream* stream = profile ? profile->as_stream() : nullptr;
  const auto n = stream ? stream->dict.get_integer("N") : std::nullopt;
  if (!n || *n < 1) return std::nullopt;
  return static_cast<std::uint64_t>(*n);
}

// A stencil with Decode [1 0] swaps the meaning of its bits, so 0 becomes the unpainted value. A
// missing or empty Decode means the default, where 1 is unpainted.
bool decode_starts_with_one(const cos::CosDictionary& dict) {
  const cos::CosObject* decode = dict.get("Decode");
  const cos::CosArray* array = decode ? decode->as_array() : nullptr;
  if (array == nullptr || array->empty()) return false;
  const auto first = (*array)[0].as_number();
  return first && *first == 1.0;
}

std::optional<Geometry> geometry_of(const cos::CosDocument& document, const cos::CosDictionary& dict) {
  if (!filters_reencodable(dict.get("Filter"))) return std::nullopt;
  const auto width = dimension(dict, "Width");
  const auto height = dimension(dict, "Height");
  // Each side is checked before the product, which then stays within 2^52 and cannot wrap around
  // to a small number.
  if (!width || !height || *width > kMaxPixels || *height > kMaxPixels || *width * *height > kMaxPixels)
    return std::nullopt;
  Geometry g{*width, *height, 1, false, false};
  // A stencil mask has one bit per pixel and no colour space, so it returns before ColorSpace and
  // BitsPerComponent are required.
  const cos::CosObject* mask = dict.get("ImageMask");
  if (mask != nullptr && mask->as_bool() != nullptr && *mask->as_bool()) {
    g.stencil = true;
    g.blank_to_one = !decode_starts_with_one(dict);
    return g;
  }
  const cos::CosObject* space = dict.get("ColorSpace");
  if (space == nullptr) return std::nullopt;
  const auto components = components_of(document, *space);
  if (!components) return std::nullopt;
  const auto bits = dict.get_integer("BitsPerComponent");
  if (!bits || (*bits != 1 && *bits != 2 && *bits != 4 && *bits != 8 && *bits != 16)) return std::nullopt;
  // A component count this large cannot describe data within the decode limit.
  if (*components > kDecodeLimit) return std::nullopt;
  g.bits_per_pixel = *components * static_cast<std::uint64_t>(*bits);
  return g;
}

// Edges count as inside, so a pixel centre exactly on an area's border is covered. The area needs
// x0 <= x1 and y0 <= y1, otherwise nothing matches.
bool inside(const Rect& area, double x, double y) {
  return area.x0 <= x && x <= area.x1 && area.y0 <= y && y <= area.y1;
}

// Overwrites `count` bits from bit `first` on, most significant bit of each byte first.
void overwrite_bits(std::vector<std::uint8_t>& data, std::uint64_t first, std::uint64_t count, bool one) {
  std::uint64_t bit = first;
  const std::uint64_t end = first + count;
  while (bit < end) {
    const std::uint64_t byte = bit / 8;
    const unsigned offset = static_cast<unsigned>(bit % 8);
    // Whole bytes are written at once and only the ragged ends go bit by bit. With first 6 and
    // count 12, bits 6 and 7 are set singly, byte 1 in one step, then bits 16 and 17.
    if (offset == 0 && end - bit >= 8) {
      data[byte] = one ? 0xFF : 0x00;
      bit += 8;
      continue;
    }
    const auto mask = static_cast<std::uint8_t>(0x80u >> offset);
    data[byte] = static_cast<std::uint8_t>(one ? (data[byte] | mask) : (data[byte] & ~mask));
    ++bit;
  }
}

}  // namespace

// Accepts the general-purpose lossless filters under their full and short names. Image codecs such
// as DCTDecode are absent, so images using them are not blanked.
bool is_reencodable_filter(std::string_view name) noexcept {
  static constexpr std::array<std::string_view, 10> kNames = {"FlateDecode",     "Fl", "LZWDecode",     "LZW",
                                                              "RunLengthDecode", "RL", "ASCII85Decode", "A85",
                                                              "ASCIIHexDecode",  "AHx"};
  return std::ranges::find(kNames, name) != kNames.end();
}

// The matrix m maps the unit square, which the image fills, to the coordinates the areas use. The
// source image is left unchanged; a blanked result carries a new stream.
ImageBlankResult redact_image_pixels(const cos::CosDocument& document, const cos::CosStream& image,
                                     const content::Matrix& m, std::span<const content::Rect> areas) {
  const std::optional<Geometry> g = geometry_of(document, image.dict);
  if (!g) return {};
  auto decoded = image.decode(kDecodeLimit);
  if (!decoded) return {};
  // Bounded above: width ≤ 2^26 and bits per pixel ≤ 16 × 2^30, so nothing here overflows.
  const std::uint64_t row_bits = g->bits_per_pixel * g->width;
  // Rows start on a byte boundary, so a row of 10 one-bit pixels takes 2 bytes.
  const std::uint64_t row_bytes = (row_bits + 7) / 8;
  // Testing row_bytes first keeps the product within 2^56. Data shorter than the declared size is
  // refused, which also keeps every later write inside the buffer.
  if (row_bytes > kDecodeLimit || row_bytes * g->height > decoded->size()) return {};
  const std::uint64_t total = row_bytes * g->height;
  // Comes after decoding, so an image that cannot be decoded gives the same answer with or without
  // areas.
  if (areas.empty()) return {ImageBlankResult::Kind::Unchanged, {}};
  std::vector<std::uint8_t>& data = *decoded;
  // Covered stencil bits become the unpainted value; in other images the covered samples become
  // zero.
  const bool one = g->stencil && g->blank_to_one;
  std::uint64_t covered = 0;
  const auto w = static_cast<double>(g->width);
  const auto h = static_cast<double>(g->height);
  for (std::uint64_t y = 0; y < g->height; ++y) {
    // Row 0 is the top of the image while v grows upwards, hence the subtraction. With a height of
    // 4, row 0 has its centre at v = 0.875 and row 3 at 0.125.
    const double v = 1.0 - (static_cast<double>(y) + 0.5) / h;
    const double p0x = m.c * v + m.e;
    const double p0y = m.d * v + m.f;
    const double p1x = m.a + p0x;
    const double p1y = m.b + p0y;
    // Bounds the line through the row's pixel centres, from the left to the right edge of the
    // image. On an upright image that line has no height, and the strict comparisons below could
    // never hold; the margin of 0.01 gives it some. This only skips rows early, and each pixel is
    // still tested exactly.
    const Rect box{std::min(p0x, p1x) - 0.01, std::min(p0y, p1y) - 0.01, std::max(p0x, p1x) + 0.01,
                   std::max(p0y, p1y) + 0.01};
    const bool meets = std::ranges::any_of(areas, [&](const Rect& a) {
      return std::max(a.x0, box.x0) < std::min(a.x1, box.x1) && std::max(a.y0, box.y0) < std::min(a.y1, box.y1);
    });
    if (!meets) continue;
    for (std::uint64_t x = 0; x < g->width; ++x) {
      const double u = (static_cast<double>(x) + 0.5) / w;
      const double px = m.a * u + m.c * v + m.e;
      const double py = m.b * u + m.d * v + m.f;
      if (std::ranges::none_of(areas, [&](const Rect& a) { return inside(a, px, py); })) continue;
      // The bit position is the row's start plus the pixel's offset. At 24 bits and a width of 3,
      // a row has 9 bytes, so pixel 2 of row 1 starts at bit 72 + 48 = 120.
      overwrite_bits(data, y * row_bytes * 8 + x * g->bits_per_pixel, g->bits_per_pixel, one);
      ++covered;
    }
  }
  if (covered == 0) return {ImageBlankResult::Kind::Unchanged, {}};
  cos::CosDictionary dict = image.dict.clone();
  // Both entries describe the old encoded bytes. A DecodeParms left behind could make a reader
  // undo a predictor that the new data does not use.
  std::erase_if(dict.entries(), [](const cos::CosDictEntry& e) { return e.key == "Length" || e.key == "DecodeParms"; });
  // Only the declared rows are packed, so surplus bytes after the last row do not reach the new
  // stream.
  return {ImageBlankResult::Kind::Blanked,
          cos::CosStream::new_flate(std::move(dict), std::span(data).first(static_cast<std::size_t>(total)))};
}

// Counts up from the number of names already issued and skips those taken in either place. With
// two issued and QZRedacted3 in existing, it gives QZRedacted4. The name is recorded before
// returning, so a later call with the same list cannot repeat it.
std::string next_redacted_name(std::vector<std::string>& issued_names, const cos::CosDictionary& existing) {
  for (std::uint64_t n = issued_names.size() + 1;; ++n) {
    std::string name = "QZRedacted" + std::to_string(n);
    if (existing.contains(name) || std::ranges::find(issued_names, name) != issued_names.end()) continue;
    issued_names.push_back(name);
    return name;
  }
}

}  // namespace quirelet::redact
