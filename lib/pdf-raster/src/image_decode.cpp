#include "image_decode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
  // 16-bit samples whole, when asked for: a colour key compares all their bits, which the
  // high bytes in `bytes` do not keep.
  std::vector<std::uint16_t> wide;
};

std::uint8_t read_bits(const pdf_syntax::SyntaxDict& dict, std::uint8_t fallback) {
  auto bits = dict.get_u8("BitsPerComponent");
  if (!bits) bits = dict.get_u8("BPC");
  if (!bits || (*bits != 1 && *bits != 2 && *bits != 4 && *bits != 8 && *bits != 16)) return fallback;
  return *bits;
}

// How many samples of one grid each sample of a smaller grid over the same area stands for.
float grid_scale(std::uint32_t full, std::uint32_t delivered) noexcept {
  return static_cast<float>(static_cast<double>(full) / delivered);
}

Reduction reduction_for(std::uint32_t width, std::uint32_t height, DecodeHint hint) noexcept {
  return Reduction{reduction_factor(width, hint.width), reduction_factor(height, hint.height)};
}

std::optional<std::vector<float>> read_decode(const pdf_syntax::SyntaxDict& dict) {
  auto array = dict.get_array("Decode");
  if (!array) array = dict.get_array("D");
  if (!array) return std::nullopt;
  std::vector<float> values;
  auto it = array->iter();
  while (const auto v = it.next_f32()) values.push_back(*v);
  return values;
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
// 16-bit samples, big-endian in `data`, of a width x height grid; rows the data does not reach
// are 0, as unpacking leaves them.
std::vector<std::uint16_t> wide_samples(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t components) {
  std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height * components, 0);
  const std::size_t count = std::min(out.size(), data.size() / 2);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint16_t>((data[2 * i] << 8) | data[2 * i + 1]);
  }
  return out;
}

std::optional<RawSamples> decode_samples(const ImageXObject& image, std::uint32_t components, std::uint8_t bits,
                                         DecodeHint hint, bool reducible, bool codec_reducible,
                                         bool keep_wide = false) {
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxImageArea) return std::nullopt;
  pdf_syntax::ImageDecodeParams params;
  params.width = image.width;
  params.height = image.height;
  params.bits_per_component = bits;
  params.components = static_cast<std::uint8_t>(std::min<std::uint32_t>(components, 255));
  params.is_indexed = image.color_space && image.color_space->kind() == pdf_interpret::ColorSpaceKind::Indexed;
  // Bilevel codecs always deliver their packed bits: samples are unpacked here whatever their
  // width, and a colour key must see a bilevel sample as the 0 or 1 it was stored as, not a
  // byte of 0 or 255.
  params.packed_bits = true;
  if (reducible && codec_reducible) params.target_size = codec_target(hint);
  auto result = pdf_syntax::decode_filter_chain(image.stream, params, pdf_syntax::kNoDecodeLimit);
  if (!result) return std::nullopt;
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
  if (raw.bits != 1 && raw.bits != 2 && raw.bits != 4 && raw.bits != 8 && raw.bits != 16) return std::nullopt;
  if (raw.components == 0 || static_cast<std::uint64_t>(raw.width) * raw.height > kMaxImageArea) return std::nullopt;
  const Reduction reduction = reducible ? reduction_for(raw.width, raw.height, hint) : Reduction{};
  if (codec_alpha) raw.codec_alpha = unpack_samples(*codec_alpha, raw.width, raw.height, 1, raw.bits, reduction);
  codec_alpha.reset();
  if (keep_wide && raw.bits == 16 && reduction == Reduction{}) {
    raw.wide = wide_samples(result->data.bytes(), raw.width, raw.height, raw.components);
  }
  if (raw.bits == 8 && reduction == Reduction{}) {
    // Bytes already are the samples: the decoded data becomes them in place, cut or padded with
    // 0 to the image's rows, instead of a second copy of the image.
    raw.bytes = std::move(result->data).into_vector();
    raw.bytes.resize(static_cast<std::size_t>(raw.width) * raw.height * raw.components);
  } else {
    raw.bytes = unpack_samples(result->data.bytes(), raw.width, raw.height, raw.components, raw.bits, reduction);
  }
  const std::uint32_t width = reduced_side(raw.width, reduction.x);
  const std::uint32_t height = reduced_side(raw.height, reduction.y);
  // A codec that delivered fewer samples than the image declares decoded it at a reduced scale:
  // the delivered grid still spans the whole image.
  raw.scale_x = grid_scale(std::max(raw.width, image.width), width);
  raw.scale_y = grid_scale(std::max(raw.height, image.height), height);
  raw.width = width;
  raw.height = height;
  return raw;
}

// Decode arrays of colour images other than Indexed remap each component linearly.
void apply_decode(std::vector<std::uint8_t>& samples, std::uint32_t components, const std::vector<float>& decode) {
  if (components == 0 || decode.size() < 2 * components) return;
  // One table per component of what each of the 256 sample values becomes: a scan's millions of
  // samples then cost a lookup each instead of a division and a float remap.
  std::vector<std::uint8_t> tables(std::size_t{components} * 256);
  bool identity = true;
  for (std::size_t c = 0; c < components; ++c) {
    const float lo = decode[2 * c];
    const float hi = decode[2 * c + 1];
    std::uint8_t* table = tables.data() + c * 256;
    for (std::uint32_t s = 0; s < 256; ++s) {
      if (lo == 0.0F && hi == 1.0F) {
        table[s] = static_cast<std::uint8_t>(s);
        continue;
      }
      identity = false;
      const float v = lo + (static_cast<float>(s) / 255.0F) * (hi - lo);
      table[s] = static_cast<std::uint8_t>(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F));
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

std::optional<std::vector<std::uint8_t>> indexed_to_rgb(const pdf_interpret::IndexedSpace& indexed,
                                                        const std::vector<std::uint8_t>& samples, std::uint8_t bits) {
  if (!indexed.base) return std::nullopt;
  std::vector<std::uint8_t> palette(256 * 3, 0);
  for (std::size_t i = 0; i < indexed.lookup.size() && i < 256; ++i) {
    const auto items = indexed.lookup[i].items();
    std::vector<float> values(items.begin(), items.end());
    if (!indexed.base->convert_to_rgb8(values, std::span(palette).subspan(i * 3, 3), true)) return std::nullopt;
  }
  const std::uint32_t max_value = bits == 16 ? 255 : (1U << std::min<std::uint8_t>(bits, 8)) - 1;
  std::vector<std::uint8_t> rgb(samples.size() * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t index = std::min<std::size_t>(samples[i] * max_value / 255, indexed.hival);
    std::copy_n(palette.begin() + static_cast<std::ptrdiff_t>(index * 3), 3,
                rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
  }
  return rgb;
}

std::optional<std::vector<std::uint8_t>> to_rgb(const ColorSpace& space, const std::vector<std::uint8_t>& samples,
                                                std::uint8_t bits) {
  if (const auto* indexed = space.as<pdf_interpret::IndexedSpace>()) return indexed_to_rgb(*indexed, samples, bits);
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

std::optional<AlphaPixels> grey_alpha(const pdf_syntax::SyntaxStream& stream, const ImageXObject& parent, bool stencil,
                                      DecodeHint hint) {
  const auto header = pdf_interpret::load_mask_header(stream, parent);
  if (!header) return std::nullopt;
  const std::uint8_t bits = stencil ? 1 : read_bits(stream.dict, 8);
  // A mask is averaged only while it is unpacked, never by its codec's reduced scale, whose
  // smoothing of edges would show in what the mask lets through.
  auto raw = decode_samples(*header, 1, bits, hint, true, false);
  if (!raw) return std::nullopt;
  AlphaPixels alpha{std::move(raw->bytes), raw->width, raw->height, header->interpolate, raw->scale_x, raw->scale_y};
  const auto decode = read_decode(stream.dict);
  const bool inverted = decode && decode->size() >= 2 && (*decode)[0] > (*decode)[1];
  // A stencil's 1 bits mask the image out; a soft mask's samples are the coverage itself.
  if (stencil != inverted) {
    for (std::uint8_t& v : alpha.samples) v = static_cast<std::uint8_t>(255 - v);
  }
  return alpha;
}

// Colour-key masking: a pixel whose every component lies in its range is hidden.
std::optional<AlphaPixels> color_key_alpha(const pdf_syntax::SyntaxArray& ranges, const RawSamples& raw,
                                           const std::vector<std::uint8_t>& samples) {
  std::vector<std::int64_t> values;
  auto it = ranges.iter();
  while (const auto v = it.next_i64()) values.push_back(*v);
  if (values.size() < 2 * raw.components) return std::nullopt;
  AlphaPixels alpha{std::vector<std::uint8_t>(static_cast<std::size_t>(raw.width) * raw.height, 255), raw.width,
                    raw.height, false};
  // Each pixel's samples as stored, from the whole 16-bit values or back from their byte scale.
  const bool wide = raw.bits == 16 && raw.wide.size() >= alpha.samples.size() * raw.components;
  const std::uint32_t max_value = raw.bits >= 8 ? 255 : (1U << raw.bits) - 1;
  const auto sample = [&](std::size_t i) -> std::int64_t { return wide ? raw.wide[i] : samples[i] * max_value / 255; };
  for (std::size_t p = 0; p < alpha.samples.size(); ++p) {
    bool inside = true;
    for (std::size_t c = 0; c < raw.components && inside; ++c) {
      const std::int64_t v = sample(p * raw.components + c);
      inside = v >= values[2 * c] && v <= values[2 * c + 1];
    }
    if (inside) alpha.samples[p] = 0;
  }
  return alpha;
}

// A soft mask's Matte says the colour was pre-blended with that colour by the mask: every pixel
// the mask does not hide completely gets its own colour back, c = m + (c' - m) / alpha.
void unpremultiply_matte(ImagePixels& color, const AlphaPixels& alpha, const std::array<std::uint8_t, 3>& matte) {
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
std::optional<AlphaPixels> matte_alpha(const pdf_syntax::SyntaxStream& smask, const ImageXObject& image,
                                       const ColorSpace& space, ImagePixels& color, DecodeHint hint) {
  const auto matte = read_f32_list(smask.dict, "Matte");
  if (!matte || matte->size() != space.component_count()) return std::nullopt;
  std::array<std::uint8_t, 3> matte_rgb{};
  if (!space.convert_to_rgb8(*matte, matte_rgb, false)) return std::nullopt;
  auto alpha = grey_alpha(smask, image, false, hint);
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

std::optional<DecodedImage> load_image_xobject(const ImageXObject& image, DecodeHint hint) {
  if (image.image_mask) return std::nullopt;
  const auto& dict = image.stream.dict;
  const std::uint32_t components =
      image.color_space ? static_cast<std::uint32_t>(image.color_space->component_count()) : 1;
  const auto ranges = dict.get_array("Mask");
  // Colour keys compare the samples as stored and palette indices mean nothing averaged: such
  // images are averaged once they are RGB.
  const bool indexed = image.color_space && image.color_space->kind() == pdf_interpret::ColorSpaceKind::Indexed;
  const bool reducible = !ranges && !indexed;
  // A Matte needs the colour on the mask's own grid, which the codec's scale would leave.
  const auto smask = dict.get_stream("SMask");
  const bool matte = smask && smask->dict.get_array("Matte");
  auto raw = decode_samples(image, components, read_bits(dict, 8), hint, reducible, !matte, ranges.has_value());
  if (!raw) return std::nullopt;
  const auto space = effective_space(image, *raw);
  if (!space) return std::nullopt;
  std::uint32_t height = raw->height;
  std::vector<std::uint8_t> samples = std::move(raw->bytes);
  if (!space->image_components(samples, raw->width, height)) return std::nullopt;
  raw->height = height;
  std::optional<AlphaPixels> key_alpha;
  if (ranges) key_alpha = color_key_alpha(*ranges, *raw, samples);
  raw->wide = {};
  if (const auto decode = read_decode(dict); decode && !space->as<pdf_interpret::IndexedSpace>()) {
    apply_decode(samples, raw->components, *decode);
  }
  // Grey and RGB samples already are what the pipeline draws: no converted copy of them.
  const auto kind = space->without_pattern().kind();
  const std::uint32_t channels = kind == pdf_interpret::ColorSpaceKind::DeviceGray ? 1 : 3;
  auto rgb = kind == pdf_interpret::ColorSpaceKind::DeviceGray || kind == pdf_interpret::ColorSpaceKind::DeviceRgb
                 ? std::optional(std::move(samples))
                 : to_rgb(*space, samples, raw->bits);
  samples = {};
  if (!rgb || rgb.value().size() != static_cast<std::size_t>(raw->width) * height * channels) return std::nullopt;
  std::uint32_t width = raw->width;
  float scale_x = raw->scale_x;
  float scale_y = raw->scale_y;
  if (!reducible) {
    const Reduction reduction = reduction_for(width, height, hint);
    if (reduction != Reduction{}) {
      *rgb = unpack_samples(*rgb, width, height, channels, 8, reduction);
      if (key_alpha) key_alpha->samples = unpack_samples(key_alpha->samples, width, height, 1, 8, reduction);
      if (raw->codec_alpha) *raw->codec_alpha = unpack_samples(*raw->codec_alpha, width, height, 1, 8, reduction);
      scale_x *= grid_scale(width, reduced_side(width, reduction.x));
      scale_y *= grid_scale(height, reduced_side(height, reduction.y));
      width = reduced_side(width, reduction.x);
      height = reduced_side(height, reduction.y);
      if (key_alpha) {
        key_alpha->width = width;
        key_alpha->height = height;
      }
    }
  }
  if (key_alpha) {
    key_alpha->scale_x = scale_x;
    key_alpha->scale_y = scale_y;
  }
  DecodedImage out;
  out.color = ImagePixels{std::move(*rgb), width, height, channels, image.interpolate, scale_x, scale_y};
  if (smask) {
    if (auto alpha = matte_alpha(*smask, image, *space, out.color, hint)) {
      out.alpha = std::move(alpha);
      return out;
    }
  }
  if (raw->codec_alpha) {
    raw->codec_alpha->resize(static_cast<std::size_t>(width) * height);
    out.alpha = AlphaPixels{std::move(*raw->codec_alpha), width, height, image.interpolate, scale_x, scale_y};
  } else if (smask) {
    out.alpha = grey_alpha(*smask, image, false, hint);
  } else if (const auto mask = dict.get_stream("Mask")) {
    out.alpha = grey_alpha(*mask, image, true, hint);
  } else {
    out.alpha = std::move(key_alpha);
  }
  return out;
}

std::optional<AlphaPixels> load_image_mask(const ImageXObject& image, DecodeHint hint) {
  if (!image.image_mask) return std::nullopt;
  auto raw = decode_samples(image, 1, 1, hint, true, false);
  if (!raw) return std::nullopt;
  AlphaPixels alpha{std::move(raw->bytes), raw->width, raw->height, image.interpolate, raw->scale_x, raw->scale_y};
  alpha.samples.resize(static_cast<std::size_t>(alpha.width) * alpha.height, 255);
  const auto decode = read_decode(image.stream.dict);
  const bool inverted = decode && decode->size() >= 2 && (*decode)[0] > (*decode)[1];
  // Sample 0 paints unless the Decode array turns the stencil around.
  if (!inverted) {
    for (std::uint8_t& v : alpha.samples) v = static_cast<std::uint8_t>(255 - v);
  }
  return alpha;
}

}  // namespace quirelet::pdf_raster
