#pragma once
// The template attributes of a field that have no direct PDF counterpart, translated for the
// widget the layout writes: the date picture of its format scripts, the action of a button's
// click script, the frame of its widget and the options of a choice list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/xfa/layout_items.hpp"
#include "quirelet/xfa/style.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

// The frame a widget is drawn with.
struct WidgetAppearance {
  std::optional<XfaColor> border_colour;
  std::optional<XfaColor> background_colour;
  double border_width = 0.5;
  WidgetBorderStyle border_style = WidgetBorderStyle::Solid;
  friend bool operator==(const WidgetAppearance&, const WidgetAppearance&) = default;
};

// The date picture of a date widget's format scripts; "yyyy-mm-dd" when the edit picture has
// no plain date pattern.
[[nodiscard]] std::string date_picture_format(const std::optional<std::string>& edit_picture);
// The action of the first "click" event, or none.
[[nodiscard]] std::optional<ClickAction> classify_click_script(const std::vector<XfaScript>& events);
// Byte position of the first "launchURL(" / of the first ' or " character.
[[nodiscard]] std::optional<std::size_t> find_launch_url(std::string_view text);
[[nodiscard]] std::optional<std::size_t> find_quote(std::string_view text);
[[nodiscard]] WidgetAppearance widget_appearance(const std::optional<XfaBorder>& ui_border, bool white_background);
// (export text, display text) per display item, the save item of the same position exporting.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> choice_options(const XfaField& field);

}  // namespace quirelet::xfa
