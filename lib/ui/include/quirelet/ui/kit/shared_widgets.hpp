#pragma once
// The buttons, tabs, headings and logo that give every screen of the window program its look.
// Each paints itself into exactly one rectangle of the layout and returns the toolkit's response.
#include <imgui.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/screenshot.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

// A fully rounded button 30 points high: the named icon, then the label in the medium face at
// 12.5 points. The primary one is filled with the accent and shows both in white; a plain one has
// the control fill and a 1.2 point outline.
Response pill_button(Ui& ui, std::string_view icon, std::string_view label, bool primary, const Palette& palette,
                     const WidgetOptions& options = {});
// The width `pill_button` takes for `label`.
[[nodiscard]] float pill_button_width(Ui& ui, std::string_view label);

// A smaller fully rounded button, 28 points high, with only its label; the selected one is filled
// with the accent and labelled in white, a plain one has the control fill and a 1.2 point outline.
Response text_pill_button(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                          const WidgetOptions& options = {}, float radius = 14);
// The width `text_pill_button` takes for `label`, for placing it at the end of a row.
[[nodiscard]] float text_pill_button_width(Ui& ui, std::string_view label);

// One button of a dialog's closing row: a text pill with the label (already translated), the
// primary one accented. A disabled one (through `options`) reports no clicks.
Response dialog_button(Ui& ui, std::string_view label, bool primary, const Palette& palette,
                       const WidgetOptions& options = {});

// One option of a row of mutually exclusive options drawn as tabs 48 points high: the selected
// one in the semibold face and underlined, the others in the medium face and lit when hovered.
Response choice_button(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                       const WidgetOptions& options = {});

// A flat button of headers and rows, 30 points high: no fill until hovered, the named icon in the
// icon colour, then the label. To assistive technology it is named `name`, or its label when
// `name` is empty, so that buttons of the same label on different rows can be told apart.
Response icon_label_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette,
                           std::string_view name = {});
// The same, named by its label, that can be switched off or given an id of its own.
Response icon_label_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette,
                           const WidgetOptions& options);
// A menu entry: the icon at 15 points in the current text colour, then the label.
Response icon_menu_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette);
// The width `icon_label_button` takes for `label`, for placing it at the end of a row.
[[nodiscard]] float icon_label_button_width(Ui& ui, std::string_view label);

// A label in the theme's small text style, in `colour`: notes under a control, counts beside a name.
Response small_label(Ui& ui, std::string_view text, Rgba colour);

// How `boxed_label` draws its text.
struct BoxedLabelLook {
  std::string_view family;
  float font_size = 13;
  Rgba colour{};
  // A clickable box answers clicks and hovering like a button named by its text.
  bool clickable = false;
  // Keeps the toolkit identity stable while the text changes; not shown.
  std::string_view id{};
};
// `text` centred in a box of `size` points: a status beside a row of buttons, a value between
// the buttons that change it.
Response boxed_label(Ui& ui, std::string_view text, ImVec2 size, const BoxedLabelLook& look);

// A small letter-spaced heading over a group of controls; `heading` is English and translated here.
void section_heading(Ui& ui, std::string_view heading, const Palette& palette);

// The application's logo, `size` points square, from the picture compiled into the program; the
// product name stands in while the picture cannot be decoded.
Response app_logo(Ui& ui, float size);
// The logo's picture as straight RGBA, or the text shown instead when `png` is no picture.
[[nodiscard]] std::expected<shell::Image, std::string_view> logo_picture(std::span<const std::uint8_t> png);

}  // namespace quirelet::ui::kit
