#pragma once
// A parsed ICC profile with its transforms to sRGB, shared by an atomic reference count. The
// colour-management library stays behind this header: handles are opaque and released by the
// profile's destructor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::pdf_interpret {

// Profiles of this many bytes or more are refused before they are parsed.
inline constexpr std::size_t kMaxIccProfileBytes = 10485760;
// Larger colour lookup tables and tone curves make a profile unusable.
inline constexpr std::uint64_t kMaxIccLutEntries = 10000000;
inline constexpr std::uint64_t kMaxIccCurveEntries = 40000;

// How samples are laid out for the transforms, by component count.
enum class PixelLayout : std::uint8_t { Gray, Rgb, FourChannel };

namespace detail {
struct CmsProfileCloser {
  void operator()(void* profile) const noexcept;
};
struct CmsTransformDeleter {
  void operator()(void* transform) const noexcept;
};
using CmsProfile = std::unique_ptr<void, CmsProfileCloser>;
using CmsTransform = std::unique_ptr<void, CmsTransformDeleter>;
}  // namespace detail

struct IccProfile {
  // Parses `bytes` (refused at 10 MiB or more, or with lookup tables or curves beyond the limits
  // above) and builds the 8-bit transform for `component_count` 1, 3 or 4 to sRGB. None when the
  // bytes are not a usable profile, the count is another, or the library refuses the transform.
  [[nodiscard]] static std::shared_ptr<const IccProfile> create(std::span<const std::uint8_t> bytes,
                                                                std::uint32_t component_count);
  // The same from a profile already parsed (for example one whose white point was replaced).
  [[nodiscard]] static std::shared_ptr<const IccProfile> from_profile(detail::CmsProfile profile, bool is_srgb,
                                                                      bool lab_data, std::uint32_t component_count);
  // Parses profile bytes under the size, lookup-table and curve limits, in the library context
  // this layer uses; none when they are refused.
  [[nodiscard]] static detail::CmsProfile parse(std::span<const std::uint8_t> bytes);

  // 8-bit samples in `layout` to interleaved 8-bit RGB; false when the transform reports
  // an error or the runs do not hold the same number of pixels.
  [[nodiscard]] bool transform_bytes(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) const;
  // Float samples to 8-bit RGB: Lab data (lab_input) are scaled from L*a*b* to 0..1 first, the
  // float transform (built on first use) runs, and each result goes through unit_to_byte.
  [[nodiscard]] bool convert_floats_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out) const;
  // The float transform, built once; null when the library refuses it.
  [[nodiscard]] const void* float_transform() const;

  detail::CmsProfile profile;
  detail::CmsTransform transform_8bit;
  std::uint32_t component_count = 0;
  bool is_srgb = false;
  bool lab_input = false;
  PixelLayout layout = PixelLayout::Rgb;

 private:
  // The float transform from the profile's layout to float RGB; made once, by `float_transform`.
  [[nodiscard]] detail::CmsTransform build_float_transform() const;

  mutable std::once_flag float_once_;
  mutable detail::CmsTransform float_transform_;
};

// The built-in generic CMYK input profile (8464 bytes): CMYK data to Lab, white for no ink and
// black for full ink.
[[nodiscard]] std::span<const std::uint8_t> builtin_cmyk_profile_bytes();
// The built-in CMYK profile loaded once for the whole process with 4 components; every DeviceCMYK
// colour and image converts through its byte transform, so a colour comes out the same wherever
// it appears. Safe to call from any thread.
[[nodiscard]] const IccProfile& shared_cmyk_profile();
// The built-in abstract Lab identity profile (version 4.4) that Lab spaces convert through.
[[nodiscard]] std::span<const std::uint8_t> lab_identity_profile_bytes();
// That profile loaded with 3 components, neither sRGB nor Lab flagged, the given white point
// (X, Y, Z) written into its media white point; none only when the library refuses it.
[[nodiscard]] std::shared_ptr<const IccProfile> lab_identity_profile(const std::array<double, 3>& white_point);

}  // namespace quirelet::pdf_interpret
