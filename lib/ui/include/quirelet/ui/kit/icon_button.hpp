#pragma once
// The square icon-only button of toolbars, rails and panel headers.
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

// A square button of `size` points showing the named icon at half its size, tinted the strong
// accent while selected and `icon` otherwise, on the selected, held or hovered fill. `hover` is
// shown under the pointer and names the button; the icon's name does when `hover` is empty.
Response icon_button(Ui& ui, std::string_view hover, std::string_view icon, float size, bool selected,
                     const Palette& palette, const WidgetOptions& options = {});
// The same button for the few places whose name says more than the hover text, such as which
// row's field it moves; `hover` may be empty for none.
Response named_icon_button(Ui& ui, std::string_view name, std::string_view hover, std::string_view icon, float size,
                           bool selected, const Palette& palette, const WidgetOptions& options = {});

// The same square button showing one letter where the icon would be, for a text style the letter
// itself shows: drawn in `family` at the current font size and leaned right by `slant` (sideways
// run per point of height; 0 for upright). `hover` names it, as it does an icon button.
struct LetterFace {
  std::string_view family;
  float slant = 0;
};
Response letter_button(Ui& ui, std::string_view hover, std::string_view letter, const LetterFace& face, float size,
                       bool selected, const Palette& palette, const WidgetOptions& options = {});

// A 30-point toolbar icon button in a scope of its own that can be switched off. While enabled
// the pointer on it shows `hover`; while disabled it shows `disabled_hover`, the reason, and the
// button never reports a click. `icon` also keeps the button's toolkit id apart from others.
Response toolbar_icon_button(Ui& ui, bool enabled, std::string_view icon, std::string_view hover,
                             std::string_view disabled_hover, const Palette& palette);

}  // namespace quirelet::ui::kit
