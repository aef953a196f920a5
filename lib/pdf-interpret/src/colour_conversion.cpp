// ColorSpace::convert_to_rgb8 and convert_bytes_to_rgb8: the dispatch on the space's kind and
// the conversions that are plain arithmetic or a transform of the built-in CMYK profile.
#include "quirelet/pdf-interpret/colour_conversion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "quirelet/pdf-interpret/icc_profile.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Every ink value becomes one byte and the whole run goes to the shared profile in a single call,
// whose success or refusal is handed back unchanged.
bool cmyk_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out) {
  // One colour, the common case for fills and strokes, needs no allocation.
  if (samples.size() == 4) {
    std::array<std::uint8_t, 4> ink{};
    for (std::size_t i = 0; i < 4; ++i) ink[i] = unit_to_byte(samples[i]);
    return shared_cmyk_profile().transform_bytes(ink, out);
  }
  std::vector<std::uint8_t> ink(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) ink[i] = unit_to_byte(samples[i]);
  return shared_cmyk_profile().transform_bytes(ink, out);
}

bool gray_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out) noexcept {
  // Only colours complete in both runs are converted: 10 samples with 24 output bytes give min(8,
  // 10) = 8 colours. Surplus samples are ignored, surplus output keeps its old contents, and the
  // result is still true.
  const std::size_t k = std::min(out.size() / 3, samples.size());
  for (std::size_t i = 0; i < k; ++i) {
    const std::uint8_t b = unit_to_byte(samples[i]);
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = b;
  }
  return true;
}

bool rgb_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out) noexcept {
  // Samples and output bytes correspond one to one here, so the limit counts components, not
  // pixels.
  const std::size_t k = std::min(out.size(), samples.size());
  for (std::size_t i = 0; i < k; ++i) out[i] = unit_to_byte(samples[i]);
  return true;
}

bool icc_to_rgb8(const IccBasedSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) {
  // A space without a profile is refused before the pointer is followed.
  return space.profile && space.profile->convert_floats_to_rgb8(samples, out);
}

}  // namespace

// Raises the sample to the gamma, scales it by the white point's Y and applies the CIE lightness
// curve, 116 times the cube root less 16, with both constants multiplied by 2.55 to land on 0 to
// 255. With gamma 1 and a white Y of 1, a sample of 0.5 gives 295.8 * 0.7937 - 40.8 = 194.0, hence
// byte 194 in all three channels.
bool calgray_to_rgb8(const CalGraySpace& space, std::span<const float> samples, std::span<std::uint8_t> out) noexcept {
  constexpr float kScale = 295.8F;
  constexpr float kOffset = -40.8F;
  constexpr float kThird = 1.0F / 3.0F;
  const std::size_t k = std::min(out.size() / 3, samples.size());
  for (std::size_t i = 0; i < k; ++i) {
    const float y = space.white_point[1] * std::pow(samples[i], space.gamma);
    float v = kScale * std::pow(y, kThird) + kOffset;
    if (!(v > 0.0F)) v = 0.0F;  // NaN from a negative base, too
    // Adding a half makes the truncating cast round to nearest. The cap has to come before the
    // cast, since a float beyond the byte's range has no defined conversion, and a white Y above 1
    // can push v past 255.
    const float g = std::min(v + 0.5F, 255.0F);
    const auto b = static_cast<std::uint8_t>(g);
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = b;
  }
  return true;
}

// The profile is fed components scaled to 0 to 1, so L is divided by 100, and a and b are shifted
// by 128 and divided by 255: (50, 0, 0) becomes (0.5, 0.502, 0.502). With `prescaled` the samples
// are taken to be in that form already and go through untouched.
bool lab_to_rgb8(const LabSpace& space, std::span<const float> samples, std::span<std::uint8_t> out, bool prescaled) {
  if (!space.profile) return false;
  if (prescaled) return space.profile->convert_floats_to_rgb8(samples, out);
  std::vector<float> scaled;
  scaled.reserve(samples.size());
  // An incomplete triple at the end is dropped rather than read past the run.
  for (std::size_t i = 0; i + 3 <= samples.size(); i += 3) {
    scaled.push_back(samples[i] / 100.0F);
    scaled.push_back((samples[i + 1] + 128.0F) / 255.0F);
    scaled.push_back((samples[i + 2] + 128.0F) / 255.0F);
  }
  return space.profile->convert_floats_to_rgb8(scaled, out);
}

bool indexed_to_rgb8(const IndexedSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) {
  if (!space.base) return false;
  const std::size_t c = space.base->component_count();
  // The table needs an entry for every index from 0 to hival, each with exactly the base's
  // component count; otherwise the flattened run built below would shift later colours onto the
  // wrong components.
  if (space.lookup.size() < std::size_t{space.hival} + 1) return false;
  for (std::size_t i = 0; i <= space.hival; ++i) {
    if (space.lookup[i].size() != c) return false;
  }
  const float hival = space.hival;
  std::vector<float> looked_up;
  looked_up.reserve(samples.size() * c);
  for (const float sample : samples) {
    // std::clamp passes NaN through, and casting NaN to an integer is undefined, so NaN becomes
    // index 0 first. With hival 3, a sample of 1.6 picks entry 2 and a sample of 9 picks entry 3.
    const float clamped = std::isnan(sample) ? 0.0F : std::clamp(sample, 0.0F, hival);
    const auto entry = static_cast<std::size_t>(clamped + 0.5F);
    const std::span<const float> components = space.lookup[std::min<std::size_t>(entry, space.hival)].items();
    looked_up.insert(looked_up.end(), components.begin(), components.end());
  }
  // Table entries are passed on as prescaled, which matters for a Lab base: it takes them as they
  // are instead of scaling them.
  return space.base->convert_to_rgb8(looked_up, out, true);
}

bool separation_to_rgb8(const SeparationSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) {
  if (!space.alternate) return false;
  // The mapped tints are components of the alternate space, converted with `prescaled` false so
  // that a Lab alternate scales them from its natural ranges.
  return space.alternate->convert_to_rgb8(map_separation_tints(space, samples), out, false);
}

bool devicen_to_rgb8(const DeviceNSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) {
  if (!space.alternate) return false;
  return space.alternate->convert_to_rgb8(map_devicen_tints(space, samples), out, false);
}

bool ColorSpace::convert_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out, bool prescaled) const {
  // A Pattern space paints in its underlying space, so the wrapper comes off before the dispatch.
  // Each as<>() below is dereferenced on the strength of the kind just matched.
  const ColorSpace& space = without_pattern();
  switch (space.kind()) {
    case ColorSpaceKind::DeviceGray: return gray_to_rgb8(samples, out);
    case ColorSpaceKind::DeviceRgb: return rgb_to_rgb8(samples, out);
    case ColorSpaceKind::DeviceCmyk: return cmyk_to_rgb8(samples, out);
    case ColorSpaceKind::CalGray: return calgray_to_rgb8(*space.as<CalGraySpace>(), samples, out);
    case ColorSpaceKind::CalRgb: return calrgb_to_rgb8(*space.as<CalRgbSpace>(), samples, out);
    case ColorSpaceKind::Lab: return lab_to_rgb8(*space.as<LabSpace>(), samples, out, prescaled);
    case ColorSpaceKind::ICCBased: return icc_to_rgb8(*space.as<IccBasedSpace>(), samples, out);
    case ColorSpaceKind::Indexed: return indexed_to_rgb8(*space.as<IndexedSpace>(), samples, out);
    case ColorSpaceKind::Separation: return separation_to_rgb8(*space.as<SeparationSpace>(), samples, out);
    case ColorSpaceKind::DeviceN: return devicen_to_rgb8(*space.as<DeviceNSpace>(), samples, out);
    case ColorSpaceKind::Pattern: return false;  // no underlying space to paint with
  }
  return false;
}

// Has to name the same kinds that convert_bytes_to_rgb8 handles. A true result speaks for the kind
// alone: an ICCBased space without a profile still fails there.
bool ColorSpace::supports_byte_conversion() const noexcept {
  switch (without_pattern().kind()) {
    case ColorSpaceKind::DeviceGray:
    case ColorSpaceKind::DeviceRgb:
    case ColorSpaceKind::DeviceCmyk:
    case ColorSpaceKind::ICCBased: return true;
    default: return false;
  }
}

bool ColorSpace::convert_bytes_to_rgb8(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) const {
  const ColorSpace& space = without_pattern();
  switch (space.kind()) {
    case ColorSpaceKind::DeviceGray: {
      const std::size_t k = std::min(out.size() / 3, samples.size());
      for (std::size_t i = 0; i < k; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = samples[i];
      return true;
    }
    case ColorSpaceKind::DeviceRgb: {
      const std::size_t k = std::min(out.size(), samples.size());
      // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
      if (k != 0) std::memcpy(out.data(), samples.data(), k);
      return true;
    }
    case ColorSpaceKind::DeviceCmyk: return shared_cmyk_profile().transform_bytes(samples, out);
    case ColorSpaceKind::ICCBased: {
      const SharedIccProfile& profile = space.as<IccBasedSpace>()->profile;
      if (!profile) return false;
      if (profile->is_srgb) {
        // Whatever the profile's channel count, never past either run.
        const std::size_t k = std::min(out.size(), samples.size());
        if (k != 0) std::memcpy(out.data(), samples.data(), k);
        return true;
      }
      return profile->transform_bytes(samples, out);
    }
    default:
      // Callers check supports_byte_conversion first; the float conversion serves these.
      return false;
  }
}

}  // namespace quirelet::pdf_interpret
