// The colour spaces an exported image may have, and its samples turned into 8-bit RGB.
#include <algorithm>
#include <array>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_export.hpp"

namespace quirelet::create {
namespace {

using Kind = ExportColourSpace::Kind;

// Caps the decoded lookup table of an indexed colour space at 1 GiB, so that a small compressed
// stream cannot expand without limit.
constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;

// Samples stored per pixel. An indexed image has one, the index, whatever its base space; callers
// that need the width of a table entry pass the base kind instead.
std::size_t components_of(Kind kind) {
  switch (kind) {
    case Kind::Rgb: return 3;
    case Kind::Cmyk: return 4;
    case Kind::Gray:
    case Kind::Indexed: return 1;
  }
  return 1;
}

// Names in a PDF are plain bytes and need not be valid UTF-8, so the name is converted leniently
// before it enters a message.
std::string unsupported(std::string_view name) {
  const std::string text = base::utf8_lossy(base::byte_view(name));
  return text + " images can't be exported yet";
}

// Takes both the full device names and the short forms used by inline images. The calibrated
// spaces are handled as their device counterparts, so their calibration has no effect on the
// result.
std::optional<Kind> device_space(std::string_view name) {
  if (name == "G" || name == "DeviceGray" || name == "CalGray") return Kind::Gray;
  if (name == "RGB" || name == "DeviceRGB" || name == "CalRGB") return Kind::Rgb;
  if (name == "CMYK" || name == "DeviceCMYK") return Kind::Cmyk;
  return std::nullopt;
}

// Reads [name base hival lookup]. The base goes back through resolve_image_colour_space, so it may
// be a name, a reference or an array, and its error is passed on unchanged. The hival entry is not
// read; convert_samples_to_rgb checks each index against the real table length instead.
std::expected<ExportColourSpace, std::string> resolve_indexed(const cos::CosDocument& document,
                                                              const cos::CosArray& array) {
  if (array.size() < 2) return std::unexpected("the image has no colour space");
  auto base = resolve_image_colour_space(document, &array[1]);
  if (!base) return base;
  // ExportColourSpace keeps just the kind of its base, so the table of an inner indexed space
  // would have nowhere to go.
  if (base->kind == Kind::Indexed) return std::unexpected("nested indexed colour spaces aren't valid");
  constexpr std::string_view no_table = "an indexed colour space without a lookup table";
  if (array.size() < 4) return std::unexpected(std::string(no_table));
  const cos::ObjectRef table = document.resolve(array[3]);
  ExportColourSpace space;
  space.kind = Kind::Indexed;
  space.base = base->kind;
  // The table may be a string or a stream; both end up as the same plain bytes, one base colour
  // after another.
  if (const cos::CosString* text = table->as_string()) {
    space.lookup = text->bytes;
  } else if (const cos::CosStream* stream = table->as_stream()) {
    auto decoded = stream->decode(kDecodeLimit);
    if (!decoded) return std::unexpected(decoded.error().describe());
    space.lookup = std::move(*decoded);
  } else {
    return std::unexpected(std::string(no_table));
  }
  return space;
}

// The profile itself is not applied: its component count N picks the device space that stands in
// for it. A missing N counts as 0 and is refused like any other unusual number.
std::expected<ExportColourSpace, std::string> resolve_icc(const cos::CosDocument& document,
                                                          const cos::CosArray& array) {
  const cos::ObjectRef profile = array.size() >= 2 ? document.resolve(array[1]) : nullptr;
  if (profile == nullptr || profile->as_stream() == nullptr) return std::unexpected("a damaged ICC colour space");
  switch (profile->as_stream()->dict.get_integer("N").value_or(0)) {
    // The second Kind is the base, which is read for indexed spaces alone, so Gray is just a
    // filler here and in the other direct spaces.
    case 1: return ExportColourSpace{Kind::Gray, Kind::Gray, {}};
    case 3: return ExportColourSpace{Kind::Rgb, Kind::Gray, {}};
    case 4: return ExportColourSpace{Kind::Cmyk, Kind::Gray, {}};
    default: return std::unexpected("an ICC colour space with an unusual number of components");
  }
}

// Components 0 to 255 with w = 0xFF when not inverted: (c ^ w) × (k ^ w) / 255.
void push_cmyk(std::vector<std::uint8_t>& out, std::uint32_t c, std::uint32_t m, std::uint32_t y, std::uint32_t k,
               std::uint32_t w) {
  // With w = 0xFF, c = 0 and k = 0 give 255 × 255 / 255 = 255, no ink and so full light; k = 255
  // makes black 0 and all three channels 0. With w = 0 the components already count light and are
  // multiplied as they are.
  const std::uint32_t black = k ^ w;
  out.push_back(static_cast<std::uint8_t>((c ^ w) * black / 255));
  out.push_back(static_cast<std::uint8_t>((m ^ w) * black / 255));
  out.push_back(static_cast<std::uint8_t>((y ^ w) * black / 255));
}

// The largest value unpack_image_samples can deliver: 1, 3, 15 and 255 for 1, 2, 4 and 8 bits. It
// stays 255 for 16 bits, because just the high byte of such a sample is kept.
std::uint32_t sample_max(std::uint32_t bits) {
  return (1u << std::min<std::uint32_t>(bits, 8)) - 1;
}

}  // namespace

std::size_t ExportColourSpace::components() const noexcept {
  return components_of(kind);
}

std::expected<ExportColourSpace, std::string> resolve_image_colour_space(const cos::CosDocument& document,
                                                                         const cos::CosObject* value) {
  if (value == nullptr) return std::unexpected("the image has no colour space");
  const cos::ObjectRef fetched =
      value->as_reference() != nullptr ? document.get_object(value->as_reference()->number) : nullptr;
  // A direct value is used in place; a reference is replaced by the object it names.
  const cos::CosObject& space = fetched != nullptr ? *fetched : *value;
  // A colour space is either a bare name or an array that starts with its family name. Anything
  // else, an empty array included, is reported as damaged.
  if (const auto name = space.name()) {
    if (const auto kind = device_space(*name)) return ExportColourSpace{*kind, Kind::Gray, {}};
    return std::unexpected(unsupported(*name));
  }
  const cos::CosArray* array = space.as_array();
  const auto first = array != nullptr && !array->empty() ? array->front().name() : std::nullopt;
  if (!first) return std::unexpected("a damaged colour space");
  if (*first == "I" || *first == "Indexed") return resolve_indexed(document, *array);
  if (*first == "CalRGB") return ExportColourSpace{Kind::Rgb, Kind::Gray, {}};
  if (*first == "CalGray") return ExportColourSpace{Kind::Gray, Kind::Gray, {}};
  if (*first == "ICCBased") return resolve_icc(document, *array);
  return std::unexpected(unsupported(*first));
}

std::optional<std::vector<std::uint8_t>> unpack_image_samples(std::span<const std::uint8_t> data, std::uint64_t width,
                                                              std::uint64_t height, std::size_t components,
                                                              std::uint32_t bits) {
  // The callers bound width × height to 100,000,000 and bits to 16, so nothing here overflows.
  const std::uint64_t row_samples = width * components;
  // Each row starts on a whole byte: 10 one-bit gray pixels need (10 + 7) / 8 = 2 bytes, the last
  // 6 bits being padding.
  const std::uint64_t row_bytes = (row_samples * bits + 7) / 8;
  // Bytes beyond the last row are tolerated and ignored; too few give no result at all rather than
  // a partly filled picture.
  if (data.size() < row_bytes * height) return std::nullopt;
  std::vector<std::uint8_t> samples;
  samples.reserve(row_samples * height);
  for (std::uint64_t row = 0; row < height; ++row) {
    const std::uint8_t* in = data.data() + row * row_bytes;
    if (bits == 8) {
      samples.insert(samples.end(), in, in + row_samples);
    } else if (bits == 16) {
      // Samples of 16 bits are stored high byte first, so the even offsets hold the significant
      // half.
      for (std::uint64_t i = 0; i < row_samples; ++i) samples.push_back(in[2 * i]);
    } else {
      const std::uint32_t mask = (1u << bits) - 1;
      for (std::uint64_t i = 0; i < row_samples; ++i) {
        const std::uint64_t bit = i * bits;
        // Samples are packed from the high bit down. For 2-bit samples, i = 1 starts at bit 2 and
        // shifts by 8 - 2 - 2 = 4, and i = 3 starts at bit 6 and shifts by 0. This relies on
        // depths of 1, 2 or 4, where no sample crosses a byte boundary.
        const auto shift = static_cast<std::uint32_t>(8 - bits - bit % 8);
        samples.push_back(static_cast<std::uint8_t>((in[bit / 8] >> shift) & mask));
      }
    }
  }
  return samples;
}

// Expects one byte per sample, as unpack_image_samples returns them: still in the range of their
// own depth, not yet stretched to 0 to 255.
std::vector<std::uint8_t> convert_samples_to_rgb(std::span<const std::uint8_t> samples, const ExportColourSpace& space,
                                                 std::uint32_t bits, bool inverted) {
  const std::uint32_t max = sample_max(bits);
  // XOR with 0xFF turns v into 255 - v, and XOR with 0 leaves it alone, so one expression serves
  // both directions.
  const std::uint32_t mask = inverted ? 0xFF : 0x00;
  // Stretches a sample to the full byte range: a 4-bit 7 becomes 7 × 255 / 15 = 119, and the
  // largest value becomes exactly 255.
  const auto scale = [max](std::uint8_t s) { return static_cast<std::uint32_t>(s) * 255 / max; };
  const std::size_t components = space.components();
  const std::size_t pixels = samples.size() / components;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels * 3);
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* s = samples.data() + p * components;
    switch (space.kind) {
      case Kind::Gray: {
        const auto v = static_cast<std::uint8_t>(scale(s[0]) ^ mask);
        rgb.insert(rgb.end(), {v, v, v});
        break;
      }
      case Kind::Rgb:
        for (std::size_t c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(scale(s[c]) ^ mask));
        break;
      // The mask is flipped because CMYK counts ink while RGB counts light: an image that is not
      // inverted has mask 0 and so passes w = 0xFF.
      case Kind::Cmyk: push_cmyk(rgb, scale(s[0]), scale(s[1]), scale(s[2]), scale(s[3]), mask ^ 0xFF); break;
      case Kind::Indexed: {
        const std::size_t width = components_of(space.base);
        // The raw sample is the index and must not be scaled. Index 5 with an RGB base starts at
        // byte 15 and needs a table of at least 18 bytes.
        const std::size_t at = std::size_t{s[0]} * width;
        // An index past the end of the table keeps these zeros, which come out black for a gray or
        // RGB base and white, as no ink, for CMYK.
        std::array<std::uint8_t, 4> entry{};
        if (at + width <= space.lookup.size())
          std::copy_n(space.lookup.begin() + static_cast<std::ptrdiff_t>(at), width, entry.begin());
        if (space.base == Kind::Gray) {
          rgb.insert(rgb.end(), {entry[0], entry[0], entry[0]});
        } else if (space.base == Kind::Rgb) {
          rgb.insert(rgb.end(), entry.begin(), entry.begin() + 3);
        } else {
          push_cmyk(rgb, entry[0], entry[1], entry[2], entry[3], 0xFF);
        }
        break;
      }
    }
  }
  return rgb;
}

// Works in place on unpacked samples, so a 1-bit mask value of 1 becomes 255, fully opaque, and 0
// stays 0.
void scale_alpha_samples(std::vector<std::uint8_t>& samples, std::uint32_t bits) {
  const std::uint32_t max = sample_max(bits);
  for (std::uint8_t& s : samples) s = static_cast<std::uint8_t>(s * 255u / max);
}

}  // namespace quirelet::create
