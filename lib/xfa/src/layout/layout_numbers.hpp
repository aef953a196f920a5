#pragma once
// The small number and text rules every layout stage applies the same way.
#include <algorithm>
#include <string_view>

#include "quirelet/base/utf.hpp"

namespace quirelet::xfa::detail {

// A length that cannot be negative; a value that is not a number becomes 0 as well.
[[nodiscard]] inline double non_negative(double v) {
  return v > 0 ? v : 0;
}

// A font size limited to 1..300 points; a size that is not a number becomes 1.
[[nodiscard]] inline double clamp_font_size(double size) {
  if (!(size >= 1)) return 1;
  return std::min(size, 300.0);
}

[[nodiscard]] inline bool is_blank(std::string_view text) {
  return base::trim_unicode_white_space(text).empty();
}

}  // namespace quirelet::xfa::detail
