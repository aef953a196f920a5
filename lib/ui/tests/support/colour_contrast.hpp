#pragma once
// How far apart two colours look to a reader: the contrast ratio of their relative luminances
// (sRGB, 1 for the same colour up to 21 for black on white), and the floor a text must keep
// against the fill it is drawn on.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quirelet::ui::testing {

// Body text against its fill, as the common accessibility guidelines ask.
inline constexpr double kTextContrastFloor = 4.5;

inline double relative_luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto linear = [](std::uint8_t channel) {
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

template <typename A, typename B>
double contrast_ratio(const A& a, const B& b) {
  const double la = relative_luminance(a[0], a[1], a[2]);
  const double lb = relative_luminance(b[0], b[1], b[2]);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace quirelet::ui::testing
