#pragma once
// The ICC version 2 sRGB display profile of PDF/A output intents, written from built-in
// constants: the system ships no profile file. Always the same 2524 bytes.
#include <cstdint>
#include <vector>

namespace quirelet::preflight {

using ProfileBytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kSrgbProfileSize = 2524;

[[nodiscard]] ProfileBytes build_srgb_profile();

// The tag writers, each giving the tag's unpadded bytes.
[[nodiscard]] ProfileBytes xyz_tag(double x, double y, double z);
[[nodiscard]] ProfileBytes description_tag();
[[nodiscard]] ProfileBytes copyright_tag();
[[nodiscard]] ProfileBytes srgb_curve_tag();

}  // namespace quirelet::preflight
