#pragma once
// Colour arithmetic shared by every conversion to 8-bit sRGB, the per-kind conversions that
// ColorSpace::convert_to_rgb8 dispatches to, and the tint mapping of Separation and DeviceN.
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/colour_space.hpp"

namespace quirelet::pdf_interpret {

// A 0..1 component as a byte: x * 255 + 0.5 in single precision, clamped to 0..255, truncated;
// NaN gives 0. Every conversion of a 0..1 value to a byte goes through here.
[[nodiscard]] constexpr std::uint8_t unit_to_byte(float x) noexcept {
  // As selects rather than branches: the bytes of a smooth run's components are as good as
  // random to a branch predictor. (0 < v ? v : 0) sends NaN to 0, (255 < v ? 255 : v) keeps 255.
  const float v = x * 255.0F + 0.5F;
  const float low = 0.0F < v ? v : 0.0F;
  return static_cast<std::uint8_t>(255.0F < low ? 255.0F : low);
}

// Per-kind float conversions. Each converts as many whole colours as both runs hold (the ICC
// ones hand the whole runs to the transform) and reports success.
// CalRGB: gamma, matrix, Bradford adaptation of the white point, black-point compensation,
// D65 and the sRGB curve. Always succeeds.
bool calrgb_to_rgb8(const CalRgbSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) noexcept;
// CalGray: Y = Yw * A^Gamma made a gray byte on the L* scale. Always succeeds.
bool calgray_to_rgb8(const CalGraySpace& space, std::span<const float> samples, std::span<std::uint8_t> out) noexcept;
// Lab through its identity profile; without `prescaled` L*a*b* triples are scaled to 0..1.
bool lab_to_rgb8(const LabSpace& space, std::span<const float> samples, std::span<std::uint8_t> out, bool prescaled);
// Index values looked up in the table and converted in the base space (prescaled). False when
// the table lacks an entry of the base's component count for some index up to hival.
bool indexed_to_rgb8(const IndexedSpace& space, std::span<const float> samples, std::span<std::uint8_t> out);
// Groups of colorant tints through the tint transform, then the alternate space.
bool devicen_to_rgb8(const DeviceNSpace& space, std::span<const float> samples, std::span<std::uint8_t> out);
// Single tints through the tint transform, then the alternate space.
bool separation_to_rgb8(const SeparationSpace& space, std::span<const float> samples, std::span<std::uint8_t> out);

// The tint-mapped components, in input order: each sample (Separation) or each whole group of
// colorant-count samples (DeviceN) evaluated by the tint transform; an evaluation that fails
// contributes the alternate space's initial colour instead. Output counts are not checked
// against the alternate space.
[[nodiscard]] std::vector<float> map_separation_tints(const SeparationSpace& space, std::span<const float> samples);
[[nodiscard]] std::vector<float> map_devicen_tints(const DeviceNSpace& space, std::span<const float> samples);

}  // namespace quirelet::pdf_interpret
