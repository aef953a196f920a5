#pragma once
// The tint a difference the comparison found lays over the new document's pages: light enough
// that the words under it stay readable, in the difference's own colour.
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// 28 % of each channel of `colour`, its alpha included, as a colour premultiplied by that alpha.
[[nodiscard]] ui::Rgba difference_tint(ui::Rgba colour) noexcept;

// The same premultiplied colour as the straight-alpha colour the toolkit blends; zero alpha
// stays fully clear.
[[nodiscard]] ui::Rgba unpremultiplied(ui::Rgba premultiplied) noexcept;

}  // namespace quirelet::gui
