#pragma once
#include <cstdint>
#include <span>

namespace quirelet::gui {

// The PNG bytes of the window icon.
[[nodiscard]] std::span<const std::uint8_t> app_icon_png();

}  // namespace quirelet::gui
