#pragma once
// The lookup table at the heart of the built-in CMYK profile, which the profile's writer stores.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::pdf_interpret {

inline constexpr std::size_t kBuiltinCmykGridPoints = 6;

// Linear sRGB to XYZ, adapted to D50 with Bradford: the primaries the ink model is read in.
inline constexpr double kLinearSrgbToXyzD50[3][3] = {
    {0.4360747, 0.3850649, 0.1430804}, {0.2225045, 0.7168786, 0.0606169}, {0.0139322, 0.0971045, 0.7141733}};

// One Lab colour per ink combination of the grid, in the 16-bit encoding of version 2 profiles
// (L * 652.8, (a + 128) * 256, (b + 128) * 256), cyan varying slowest and black fastest.
[[nodiscard]] std::span<const std::array<std::uint16_t, 3>> builtin_cmyk_lab_grid();

}  // namespace quirelet::pdf_interpret
