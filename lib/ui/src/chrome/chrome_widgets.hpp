#pragma once
// The chrome's own painted widgets: square icon buttons named by their hover text, icon buttons
// with a label, and the document tab with its icon and close mark.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct GlyphButton {
  std::string_view id{};
  // The icon's name. Alone it is painted centred at half the button's height; with a label the
  // icon stands at the left and the label follows it.
  std::string_view icon{};
  // A label shown in the button (already translated); empty for an icon-only button.
  std::string_view glyph{};
  // The accessible name and the hover text.
  std::string_view hover{};
  float size = 28;
  float width = 0;  // 0: square
  bool selected = false;
  bool enabled = true;
};

ui::kit::Response glyph_button(ui::kit::Ui& ui, const ui::Palette& palette, const GlyphButton& button);
// The width of a button showing an icon and `label`: the label, its left margin after the icon
// and a right margin.
[[nodiscard]] float icon_label_width(std::string_view label);

struct TabView {
  std::string title;
  std::optional<std::string> details;
  bool unsaved = false;
  bool active = false;
  std::optional<float> width_cap;
  std::string_view icon = "file-text";
};

struct TabClicks {
  ui::kit::Response tab;
  bool close = false;
};

[[nodiscard]] float tab_width(std::string_view title);
TabClicks document_tab(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, const TabView& view);

}  // namespace quirelet::gui
