#include "image_decode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "image_transfer.hpp"
#include "image_unpack.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "tinted_image.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::ColorSpace;
using pdf_interpret::ImageXObject;

struct RawSamples {
  std::vector<std::uint8_t> bytes;  // one byte per component sample
  std::optional<std::vector<std::uint8_t>> codec_alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t components = 1;
  std::uint8_t bits = 8;
  std::optional<pdf_syntax::ImageColorSpace> codec_space;
  // Decoded samples per delivered sample along each axis (1 unless averaged).
  float scale_x = 1;
  float scale_y = 1;
  // Samples of more than 8 bits whole, when asked for: a colour key compares all their bits,
  // which the bytes in `bytes` do not keep.
  std::vector<std::uint16_t> wide;
};

constexpr std::string_view kUndecodableImage = "Image data could not be decoded; image skipped";

void warn_undecodable(const ImageXObject& image) {
  if (image.warning_sink && *image.warning_sink) (*image.warning_sink)(kUndecodableImage);
}

// The depth the dictionary states ("BPC" first).
std::optional<std::uint8_t> stated_bits(const ImageXObject& image) {
  auto bits = image.stream.dict.get_u8("BPC");
  if (!bits) bits = image.stream.dict.get_u8("BitsPerComponent");
  return bits;
}

constexpr bool usable_bits(std::uint8_t bits) noexcept {
  return bits >= 1 && bits <= 16;
}

// The byte a sample of `bits` bits was scaled to, back on its own scale (exact up to 8 bits).
constexpr std::uint32_t stored_sample(std::uint8_t byte, std::uint8_t bits) noexcept {
  const std::uint32_t max_value = (1U << std::min<std::uint8_t>(bits, 8)) - 1;
  return (byte * max_value + 127) / 255;
}

// How many samples of one grid each sample of a smaller grid over the same area stands for.
float grid_scale(std::uint32_t full, std::uint32_t delivered) noexcept {
  return static_cast<float>(static_cast<double>(full) / delivered);
}

Reduction reduction_for(std::uint32_t width, std::uint32_t height, DecodeHint hint) noexcept {
  return Reduction{reduction_factor(width, hint.width), reduction_factor(height, hint.height)};
}

struct DecodePair {
  float min = 0;
  float max = 1;
  // As floats: a NaN equals nothing.
  friend bool operator==(const DecodePair&, const DecodePair&) = default;
};
// One (min, max) pair per colour component of an image's samples.
using DecodeArray = std::vector<DecodePair>;

// The Decode array an image without one is read with: [0, 2^bits - 1] for an Indexed space,
// [0 100] and the a and b ranges for Lab, one [0 1] pair for a Pattern space, [0 1] per component
// for every other space.
DecodeArray default_decode_array(const ColorSpace& space, float bits) {
  if (space.as<pdf_interpret::IndexedSpace>() != nullptr) return {{0.0F, std::exp2(bits) - 1.0F}};
  if (const auto* lab = space.as<pdf_interpret::LabSpace>()) {
    return {{0.0F, 100.0F}, {lab->range[0], lab->range[1]}, {lab->range[2], lab->range[3]}};
  }
  if (space.kind() == pdf_interpret::ColorSpaceKind::Pattern) return {{0.0F, 1.0F}};
  return DecodeArray(space.component_count(), DecodePair{0.0F, 1.0F});
}

// The default with min and max of every pair swapped.
DecodeArray inverted_decode_array(const ColorSpace& space, float bits) {
  DecodeArray pairs = default_decode_array(space, bits);
  for (DecodePair& pair : pairs) std::swap(pair.min, pair.max);
  return pairs;
}

// The Decode array ("D" first) as whole pairs of numbers; none when absent.
std::optional<DecodeArray> read_decode(const pdf_syntax::SyntaxDict& dict) {
  auto array = dict.get_array("D");
  if (!array) array = dict.get_array("Decode");
  if (!array) return std::nullopt;
  DecodeArray pairs;
  auto it = array->iter();
  while (const auto lo = it.next_f32()) {
    const auto hi = it.next_f32();
    if (!hi) break;
    pairs.push_back({*lo, *hi});
  }
  return pairs;
}

// The fewest samples a codec should deliver for an image shown at `hint`: the shown size itself.
// A codec's reduced scale is a filtered one (the inverse transform of fewer coefficients, a
// lower wavelet level), not a pick of samples, so it needs none of the margin the averaging
// while unpacking keeps, and the resampler then shrinks by less than half. None when the size
// shown is unknown.
std::optional<std::pair<std::uint32_t, std::uint32_t>> codec_target(DecodeHint hint) noexcept {
  if (hint.width == 0 || hint.height == 0) return std::nullopt;
  return std::pair{hint.width, hint.height};
}

// The samples of an image or mask; with a hint, box-averaged while they are unpacked when
// `reducible` (the samples may be averaged before they are interpreted), and decoded by a JPEG
// or JPEG 2000 codec at a reduced scale first when `codec_reducible` too.
// Rows of 8 and 16-bit samples that the data reaches, the last perhaps in part: the image ends
// there. Samples of other depths keep every row, those past the data reading as 0.
std::uint32_t rows_present(std::size_t data_size, const RawSamples& raw) noexcept {
  if (raw.bits != 8 && raw.bits != 16) return raw.height;
  const std::uint64_t samples = raw.bits == 8 ? data_size : data_size / 2;
  const std::uint64_t per_row = std::uint64_t{raw.width} * raw.components;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(raw.height, (samples + per_row - 1) / per_row));
}

std::optional<RawSamples> decode_samples(const ImageXObject& image, std::uint32_t components, DecodeHint hint,
                                         bool reducible, bool codec_reducible, bool keep_wide = false) {
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxImageArea) {
    warn_undecodable(image);
    return std::nullopt;
  }
  const std::optional<std::uint8_t> stated = stated_bits(image);
  const std::uint8_t bits = stated.value_or(image.image_mask ? 1 : 8);
  pdf_syntax::ImageDecodeParams params;
  params.width = image.width;
  params.height = image.height;
  // A codec left to choose delivers its own depth. A mask's depth is known all the same, which
  // keeps the filters' output bounded by its packed size.
  if (usable_bits(bits) && (stated || image.image_mask)) params.bits_per_component = bits;
  if (image.color_space) params.components = static_cast<std::uint8_t>(std::min<std::uint32_t>(components, 255));
  params.is_indexed = image.color_space && image.color_space->kind() == pdf_interpret::ColorSpaceKind::Indexed;
  // Bilevel codecs always deliver their packed bits: samples are unpacked here whatever their
  // width, and a colour key must see a bilevel sample as the 0 or 1 it was stored as, not a
  // byte of 0 or 255.
  params.packed_bits = true;
  if (reducible && codec_reducible) params.target_size = codec_target(hint);
  auto result = pdf_syntax::decode_filter_chain(image.stream, params, pdf_syntax::kNoDecodeLimit);
  if (!result) {
    warn_undecodable(image);
    return std::nullopt;
  }
  RawSamples raw;
  raw.width = image.width;
  raw.height = image.height;
  raw.components = components;
  raw.bits = bits;
  std::optional<std::vector<std::uint8_t>> codec_alpha;
  if (result->image) {
    auto& info = *result->image;
    raw.width = info.width != 0 ? info.width : raw.width;
    raw.height = info.height != 0 ? info.height : raw.height;
    raw.bits = info.bits_per_component;
    raw.codec_space = info.color_space;
    if (info.color_space) {
      using Kind = pdf_syntax::ImageColorSpace::Kind;
      const auto kind = info.color_space->kind;
      raw.components = kind == Kind::Gray   ? 1
                       : kind == Kind::RGB  ? 3
                       : kind == Kind::CMYK ? 4
                                            : info.color_space->channels;
    }
    codec_alpha = std::move(info.alpha);
  }
  if (!usable_bits(raw.bits)) return std::nullopt;
  if (raw.components == 0 || static_cast<std::uint64_t>(raw.width) * raw.height > kMaxImageArea) return std::nullopt;
  const Reduction reduction = reducible ? reduction_for(raw.width, raw.height, hint) : Reduction{};
  if (codec_alpha) raw.codec_alpha = unpack_samples(*codec_alpha, raw.width, raw.height, 1, raw.bits, reduction);
  codec_alpha.reset();
  // Whatever its grid, a codec's delivered samples span the whole image, as does the grid
  // averaged while unpacking; rows that short data leaves out keep the scale of the rows before.
  raw.scale_x = grid_scale(image.width, reduced_side(raw.width, reduction.x));
  raw.scale_y = grid_scale(image.height, reduced_side(raw.height, reduction.y));
  raw.height = rows_present(result->data.bytes().size(), raw);
  if (raw.height == 0) return std::nullopt;
  if (keep_wide && raw.bits > 8 && reduction == Reduction{}) {
    raw.wide = unpack_wide_samples(result->data.bytes(), raw.width, raw.height, raw.components, raw.bits);
  }
  if (raw.bits == 8 && reduction == Reduction{}) {
    // Bytes already are the samples: the decoded data becomes them in place, cut to the image's
    // rows or its last row padded with 0, instead of a second copy of the image.
    raw.bytes = std::move(result->data).into_vector();
    raw.bytes.resize(static_cast<std::size_t>(raw.width) * raw.height * raw.components);
  } else {
    raw.bytes = unpack_samples(result->data.bytes(), raw.width, raw.height, raw.components, raw.bits, reduction);
  }
  raw.width = reduced_side(raw.width, reduction.x);
  raw.height = reduced_side(raw.height, reduction.y);
  return raw;
}

// Only the components a Decode array has pairs for are kept of each pixel: a short array leaves
// fewer samples than the image's rows need (none for an empty one).
void keep_decoded_components(std::vector<std::uint8_t>& samples, std::uint32_t components, std::size_t pairs) {
  if (pairs >= components) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i % components < pairs) samples[kept++] = samples[i];
  }
  samples.resize(kept);
}

// Decode arrays of colour images other than Indexed remap each component linearly; samples the
// array has no pair for are dropped.
void apply_decode_array(std::vector<std::uint8_t>& samples, std::uint32_t components, const DecodeArray& decode) {
  if (components == 0) return;
  keep_decoded_components(samples, components, decode.size());
  components = static_cast<std::uint32_t>(std::min<std::size_t>(components, decode.size()));
  if (components == 0) return;
  // One table per component of what each of the 256 sample values becomes: a scan's millions of
  // samples then cost a lookup each instead of a division and a float remap.
  std::vector<std::uint8_t> tables(std::size_t{components} * 256);
  bool identity = true;
  for (std::size_t c = 0; c < components; ++c) {
    const float lo = decode[c].min;
    const float hi = decode[c].max;
    std::uint8_t* table = tables.data() + c * 256;
    for (std::uint32_t s = 0; s < 256; ++s) {
      if (lo == 0.0F && hi == 1.0F) {
        table[s] = static_cast<std::uint8_t>(s);
        continue;
      }
      identity = false;
      const float v = lo + (static_cast<float>(s) / 255.0F) * (hi - lo);
      table[s] = std::isnan(v) ? 0 : static_cast<std::uint8_t>(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F));
    }
  }
  if (identity) return;
  if (components == 1) {
    for (std::uint8_t& v : samples) v = tables[v];
    return;
  }
  for (std::size_t i = 0, c = 0; i < samples.size(); ++i) {
    samples[i] = tables[c * 256 + samples[i]];
    if (++c == components) c = 0;
  }
}

// The colour space the decoded samples are really in: the image's, unless the codec produced
// a different number of components, in which case the codec's device space serves.
pdf_interpret::SharedColorSpace effective_space(const ImageXObject& image, const RawSamples& raw) {
  if (image.color_space && image.color_space->component_count() == raw.components) return image.color_space;
  switch (raw.components) {
    case 1: return ColorSpace::device_gray();
    case 3: return ColorSpace::device_rgb();
    case 4: return ColorSpace::device_cmyk();
    default: return nullptr;
  }
}

// Palette indices from samples scaled to bytes: the Decode pair maps the sample's own range to
// indices, by default 0 to 2^bits - 1; the nearest index within the palette is taken.
std::optional<std::vector<std::uint8_t>> indexed_to_rgb(const pdf_interpret::IndexedSpace& indexed,
                                                        const std::vector<std::uint8_t>& samples, std::uint8_t bits,
                                                        std::optional<DecodePair> decode) {
  if (!indexed.base) return std::nullopt;
  std::vector<std::uint8_t> palette(256 * 3, 0);
  for (std::size_t i = 0; i < indexed.lookup.size() && i < 256; ++i) {
    const auto items = indexed.lookup[i].items();
    std::vector<float> values(items.begin(), items.end());
    if (!indexed.base->convert_to_rgb8(values, std::span(palette).subspan(i * 3, 3), true)) return std::nullopt;
  }
  const auto max_value = static_cast<float>((1U << bits) - 1);
  const DecodePair range = decode.value_or(DecodePair{0.0F, max_value});
  std::array<std::uint8_t, 256> index_of{};
  for (std::uint32_t s = 0; s < 256; ++s) {
    // Up to 8 bits the byte gives the sample back exactly; wider samples kept their high byte.
    const float sample = bits <= 8 ? static_cast<float>(stored_sample(static_cast<std::uint8_t>(s), bits))
                                   : static_cast<float>(s) * max_value / 255.0F;
    const float v = range.min + sample * (range.max - range.min) / max_value;
    const float clamped = std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, static_cast<float>(indexed.hival));
    index_of[s] =
        static_cast<std::uint8_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(clamped + 0.5F), indexed.hival));
  }
  std::vector<std::uint8_t> rgb(samples.size() * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::copy_n(palette.begin() + static_cast<std::ptrdiff_t>(index_of[samples[i]] * 3), 3,
                rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
  }
  return rgb;
}

std::optional<std::vector<std::uint8_t>> to_rgb(const ColorSpace& space, const std::vector<std::uint8_t>& samples,
                                                std::uint8_t bits, std::optional<DecodePair> index_decode) {
  if (const auto* indexed = space.as<pdf_interpret::IndexedSpace>()) {
    return indexed_to_rgb(*indexed, samples, bits, index_decode);
  }
  if (is_tinted_space(space)) {
    if (auto rgb = tinted_image_to_rgb(space, samples)) return rgb;
  }
  const std::size_t components = std::max<std::size_t>(space.component_count(), 1);
  std::vector<std::uint8_t> rgb(samples.size() / components * 3);
  if (space.supports_byte_conversion() && space.convert_bytes_to_rgb8(samples, rgb)) return rgb;
  std::vector<float> values(samples.size());
  std::transform(samples.begin(), samples.end(), values.begin(), [](std::uint8_t v) { return v / 255.0F; });
  if (space.convert_to_rgb8(values, rgb, false)) return rgb;
  return std::nullopt;
}

// Whether an image's samples would be drawn as they are, or through its space's conversion of
// bytes: 8 bits in a device or ICC space, with no transfer and a Decode array of the space's
// default [0 1] pairs, or of [1 0] pairs.
bool direct_image(const ColorSpace& space, std::uint8_t bits, const std::optional<DecodeArray>& decode, bool transfer) {
  if (bits != 8 || transfer || !space.supports_byte_conversion()) return false;
  if (!decode) return true;
  const auto depth = static_cast<float>(bits);
  return *decode == default_decode_array(space, depth) || *decode == inverted_decode_array(space, depth);
}

// Lab samples in the space's own units, L, a and b, through their Decode pairs (by default 0 to
// 100 and the space's ranges), then RGB. Components without a pair yield no value, which
// shortens the image to the rows its values fill (`height` changes), the last padded with 0.
// Black where the conversion fails.
std::optional<std::vector<std::uint8_t>> lab_to_rgb(const ColorSpace& space, const std::vector<std::uint8_t>& samples,
                                                    std::uint32_t width, std::uint32_t& height,
                                                    const std::optional<DecodeArray>& decode) {
  const DecodeArray pairs = decode.value_or(default_decode_array(space.without_pattern(), 8.0F));
  const std::size_t kept = std::min<std::size_t>(3, pairs.size());
  std::vector<float> values;
  values.reserve(samples.size() / 3 * kept + kept);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t c = i % 3;
    if (c >= kept) continue;
    values.push_back(pairs[c].min + static_cast<float>(samples[i]) / 255.0F * (pairs[c].max - pairs[c].min));
  }
  const std::size_t row = std::size_t{width} * 3;
  const std::size_t rows = std::min<std::size_t>(height, (values.size() + row - 1) / row);
  height = static_cast<std::uint32_t>(rows);
  values.resize(rows * row, 0.0F);
  std::vector<std::uint8_t> rgb(values.size(), 0);
  if (!space.convert_to_rgb8(values, rgb, false)) std::ranges::fill(rgb, 0);
  return rgb;
}

// The coverage of a stencil mask or of an image's SMask or Mask stream. A stencil's 1 samples
// (under the default Decode) mask the paint out; a soft mask's samples are the coverage itself.
std::optional<AlphaMask> mask_alpha(const ImageXObject& mask, DecodeHint hint) {
  // A mask is averaged only while it is unpacked, never by its codec's reduced scale, whose
  // smoothing of edges would show in what the mask lets through.
  auto raw = decode_samples(mask, 1, hint, true, false);
  if (!raw) return std::nullopt;
  AlphaMask alpha{std::move(raw->bytes), raw->width, raw->height, mask.interpolate, raw->scale_x, raw->scale_y};
  DecodeArray decode = read_decode(mask.stream.dict).value_or(DecodeArray{{0.0F, 1.0F}});
  // A stencil paints where its decoded value is 0: its coverage is 1 - v, which is v through the
  // pair taken from 1.
  if (mask.image_mask) {
    for (DecodePair& pair : decode) pair = {1.0F - pair.min, 1.0F - pair.max};
  }
  apply_decode_array(alpha.samples, 1, decode);
  if (!ColorSpace::device_gray()->image_components(alpha.samples, alpha.width, alpha.height)) return std::nullopt;
  return alpha;
}

std::optional<AlphaMask> stream_mask_alpha(const pdf_syntax::SyntaxStream& stream, const ImageXObject& parent,
                                           DecodeHint hint) {
  const auto header = pdf_interpret::load_mask_header(stream, parent);
  if (!header) return std::nullopt;
  return mask_alpha(*header, hint);
}

// The colour-key ranges as unsigned 16-bit values, up to the first element that is not one.
std::vector<std::uint16_t> read_color_key_array(const pdf_syntax::SyntaxArray& ranges) {
  std::vector<std::uint16_t> values;
  auto it = ranges.iter();
  while (const auto v = it.next_i64()) {
    if (*v < 0 || *v > 0xFFFF) break;
    values.push_back(static_cast<std::uint16_t>(*v));
  }
  return values;
}

// Colour-key masking: a pixel whose first components each lie in their range is hidden. Only
// the components the array has whole pairs for are compared, so an empty array hides every pixel.
AlphaMask color_key_alpha(const pdf_syntax::SyntaxArray& ranges, const RawSamples& raw,
                          const std::vector<std::uint8_t>& samples) {
  const std::vector<std::uint16_t> values = read_color_key_array(ranges);
  const std::size_t compared = std::min<std::size_t>(raw.components, values.size() / 2);
  AlphaMask alpha{std::vector<std::uint8_t>(samples.size() / raw.components, 255), raw.width,
                  static_cast<std::uint32_t>(samples.size() / raw.components / raw.width), false};
  // Each pixel's samples as stored, whole when wider than a byte or back from their byte scale.
  const bool wide = raw.bits > 8 && raw.wide.size() >= samples.size();
  const auto sample = [&](std::size_t i) -> std::uint32_t {
    return wide ? raw.wide[i] : stored_sample(samples[i], raw.bits);
  };
  for (std::size_t p = 0; p < alpha.samples.size(); ++p) {
    bool inside = true;
    for (std::size_t c = 0; c < compared && inside; ++c) {
      const std::uint32_t v = sample(p * raw.components + c);
      inside = v >= values[2 * c] && v <= values[2 * c + 1];
    }
    if (inside) alpha.samples[p] = 0;
  }
  return alpha;
}

// A soft mask's Matte says the colour was pre-blended with that colour by the mask: every pixel
// the mask does not hide completely gets its own colour back, c = m + (c' - m) / alpha.
void unpremultiply_matte(ImagePixels& color, const AlphaMask& alpha, const std::array<std::uint8_t, 3>& matte) {
  const std::size_t pixels = std::min(color.samples.size() / color.channels, alpha.samples.size());
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t a = alpha.samples[p];
    if (a == 0) continue;
    const float factor = 255.0F / static_cast<float>(a);
    for (std::size_t c = 0; c < color.channels; ++c) {
      std::uint8_t& v = color.samples[p * color.channels + c];
      const auto m = static_cast<float>(matte[c]);
      v = static_cast<std::uint8_t>(std::floor(std::clamp((static_cast<float>(v) - m) * factor + m, 0.0F, 255.0F)));
    }
  }
}

// The alpha layer of a soft mask with a usable Matte, with the colour un-premultiplied; none
// (the Matte ignored) for a Matte of another length than the space's components, a mask that
// cannot be decoded or one of another size than the colour.
std::optional<AlphaMask> matte_alpha(const pdf_syntax::SyntaxStream& smask, const ImageXObject& image,
                                     const ColorSpace& space, ImagePixels& color, DecodeHint hint) {
  const auto matte = read_f32_list(smask.dict, "Matte");
  if (!matte || matte->size() != space.component_count()) return std::nullopt;
  std::array<std::uint8_t, 3> matte_rgb{};
  if (!space.convert_to_rgb8(*matte, matte_rgb, false)) return std::nullopt;
  auto alpha = stream_mask_alpha(smask, image, hint);
  if (!alpha || alpha->width != color.width || alpha->height != color.height) return std::nullopt;
  unpremultiply_matte(color, *alpha, matte_rgb);
  return alpha;
}

}  // namespace

DecodeHint image_decode_hint(const pdf_interpret::Matrix& transform, std::uint32_t width,
                             std::uint32_t height) noexcept {
  const auto edge = [](double dx, double dy) -> std::uint32_t {
    const double length = std::ceil(std::hypot(dx, dy));
    if (!(length > 0)) return 0;
    return length >= 4294967295.0 ? 4294967295U : static_cast<std::uint32_t>(length);
  };
  return DecodeHint{edge(transform[0] * width, transform[1] * width),
                    edge(transform[2] * height, transform[3] * height)};
}

namespace {

// Alpha bytes on the colour layer's grid: cut to its rows, or a last partial row padded with
// transparent pixels. None when no pixel is left.
std::optional<AlphaMask> fitted_alpha(std::vector<std::uint8_t> samples, const ImagePixels& color) {
  std::uint32_t height = color.height;
  if (!ColorSpace::device_gray()->image_components(samples, color.width, height)) return std::nullopt;
  return AlphaMask{std::move(samples), color.width, height, color.interpolate, color.scale_x, color.scale_y};
}

}  // namespace

std::optional<RasterImage> load_image_xobject(const ImageXObject& image, DecodeHint hint) {
  if (image.is_mask || image.image_mask) return std::nullopt;
  const auto& dict = image.stream.dict;
  const std::uint32_t components =
      image.color_space ? static_cast<std::uint32_t>(image.color_space->component_count()) : 1;
  const auto ranges = dict.get_array("Mask");
  const auto transfer = transfer_tables(image.transfer);
  // Colour keys compare the samples as stored, palette indices mean nothing averaged and a
  // transfer function is not linear: such images are averaged once they are RGB.
  const bool indexed = image.color_space && image.color_space->kind() == pdf_interpret::ColorSpaceKind::Indexed;
  const bool reducible = !ranges && !indexed && !transfer;
  // A Matte needs the colour on the mask's own grid, which the codec's scale would leave.
  const auto smask = dict.get_stream("SMask");
  const bool matte = smask && smask->dict.get_array("Matte");
  auto raw = decode_samples(image, components, hint, reducible, !matte, ranges.has_value());
  if (!raw) return std::nullopt;
  const auto space = effective_space(image, *raw);
  if (!space) return std::nullopt;
  std::uint32_t height = raw->height;
  std::vector<std::uint8_t> samples = std::move(raw->bytes);
  if (!space->image_components(samples, raw->width, height)) return std::nullopt;
  raw->height = height;
  std::optional<AlphaMask> key_alpha;
  if (ranges) key_alpha = color_key_alpha(*ranges, *raw, samples);
  raw->wide = {};
  const auto decode = read_decode(dict);
  const auto kind = space->without_pattern().kind();
  std::optional<std::vector<std::uint8_t>> rgb;
  if (space->without_pattern().as<pdf_interpret::LabSpace>() != nullptr) {
    rgb = lab_to_rgb(*space, samples, raw->width, height, decode);
  } else {
    std::optional<DecodePair> index_decode;
    if (decode && space->as<pdf_interpret::IndexedSpace>()) {
      keep_decoded_components(samples, raw->components, decode->size());
      if (!decode->empty()) index_decode = decode->front();
    } else if (decode) {
      apply_decode_array(samples, raw->components, *decode);
    }
    // A short Decode array leaves fewer samples: the image loses the rows they no longer fill.
    if (!space->image_components(samples, raw->width, height)) return std::nullopt;
    // Grey and RGB samples already are what the pipeline draws: no converted copy of them.
    rgb = kind == pdf_interpret::ColorSpaceKind::DeviceGray || kind == pdf_interpret::ColorSpaceKind::DeviceRgb
              ? std::optional(std::move(samples))
              : to_rgb(*space, samples, raw->bits, index_decode);
    // Only the common 8-bit device and ICC images with a plain or inverted Decode and no
    // transfer are given up when their conversion fails; any other keeps its place in black.
    if (!rgb && !direct_image(*space, raw->bits, decode, transfer.has_value())) {
      rgb.emplace(static_cast<std::size_t>(raw->width) * height * 3, 0);
    }
  }
  samples = {};
  const std::uint32_t channels = kind == pdf_interpret::ColorSpaceKind::DeviceGray ? 1 : 3;
  if (height == 0 || !rgb || rgb.value().size() != static_cast<std::size_t>(raw->width) * height * channels) {
    return std::nullopt;
  }
  ImagePixels color{std::move(*rgb), raw->width, height, channels, image.interpolate, raw->scale_x, raw->scale_y};
  if (transfer) apply_transfer(color, *transfer);
  std::optional<std::vector<std::uint8_t>> codec_alpha = std::move(raw->codec_alpha);
  if (!reducible) {
    const Reduction reduction = reduction_for(color.width, color.height, hint);
    if (reduction != Reduction{}) {
      const auto reduce = [&](std::vector<std::uint8_t>& grid, std::uint32_t c) {
        grid.resize(static_cast<std::size_t>(color.width) * color.height * c, 0);
        grid = unpack_samples(grid, color.width, color.height, c, 8, reduction);
      };
      reduce(color.samples, color.channels);
      if (key_alpha) reduce(key_alpha->samples, 1);
      if (codec_alpha) reduce(*codec_alpha, 1);
      color.scale_x *= grid_scale(color.width, reduced_side(color.width, reduction.x));
      color.scale_y *= grid_scale(color.height, reduced_side(color.height, reduction.y));
      color.width = reduced_side(color.width, reduction.x);
      color.height = reduced_side(color.height, reduction.y);
    }
  }
  RasterImage out;
  out.color = std::move(color);
  // The first source of alpha that applies decides.
  if (smask) {
    if (auto alpha = matte_alpha(*smask, image, *space, out.color, hint)) {
      out.alpha = std::move(alpha);
      return out;
    }
  }
  // 2 marks the codec's channel as premultiplied into the colours: it is still the image's alpha
  // (read as 1 is; counting it as absent drew such JPEG 2000 images opaque, where other readers
  // show them through).
  if (const auto in_data = dict.get_i64("SMaskInData"); in_data == 1 || in_data == 2) {
    // The codec's own channel, or none: the image's SMask and Mask are not consulted then.
    if (codec_alpha) out.alpha = fitted_alpha(std::move(*codec_alpha), out.color);
  } else if (smask) {
    out.alpha = stream_mask_alpha(*smask, image, hint);
  } else if (const auto mask = dict.get_stream("Mask")) {
    out.alpha = stream_mask_alpha(*mask, image, hint);
  } else if (key_alpha) {
    out.alpha = fitted_alpha(std::move(key_alpha->samples), out.color);
  }
  return out;
}

std::optional<AlphaMask> decode_mask_image(const ImageXObject& image, DecodeHint hint) {
  if (!image.image_mask) return std::nullopt;
  return mask_alpha(image, hint);
}

}  // namespace quirelet::pdf_raster
