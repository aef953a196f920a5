/*
 * Scales a colour down to a light premultiplied tint and converts such a tint back to straight
 * alpha.
 */
#include "review/difference_tint.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {

ui::Rgba difference_tint(ui::Rgba colour) noexcept {
  // Adding 0.5 rounds to nearest: 255 gives 71.9, stored as 71.
  const auto part = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 0.28 + 0.5); };
  return {part(colour.r), part(colour.g), part(colour.b), part(colour.a)};
}

ui::Rgba unpremultiplied(ui::Rgba premultiplied) noexcept {
  if (premultiplied.a == 0) return {0, 0, 0, 0};
  // The cap matters only when a channel exceeds its alpha.
  const auto channel = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::min(255.0, std::round(v * 255.0 / premultiplied.a)));
  };
  return {channel(premultiplied.r), channel(premultiplied.g), channel(premultiplied.b), premultiplied.a};
}

}  // namespace quirelet::gui
