#pragma once
// The square icon-only button of toolbars, rails and panel headers.
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

// A square button of `size` points showing the named icon at half its size, tinted `accent`
// while selected and `icon` otherwise, on the fill of a selected or hovered button. Named by
// `label` (its hover text), or by the icon's name when the label is empty.
Response icon_button(Ui& ui, std::string_view label, std::string_view icon, float size, bool selected,
                     const Palette& palette, const WidgetOptions& options = {});

}  // namespace quirelet::ui::kit
