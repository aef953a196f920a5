#pragma once
// The chrome's own painted widgets: square glyph buttons named by their hover text, and the
// document tab with its close mark.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct GlyphButton {
  std::string_view id{};
  // Painted centred; a short text stands in for the button's picture.
  std::string_view glyph{};
  // The accessible name and the hover text.
  std::string_view hover{};
  float size = 28;
  float width = 0;  // 0: square
  bool selected = false;
  bool enabled = true;
};

ui::kit::Response glyph_button(ui::kit::Ui& ui, const ui::Palette& palette, const GlyphButton& button);

struct TabView {
  std::string title;
  std::optional<std::string> details;
  bool unsaved = false;
  bool active = false;
  std::optional<float> width_cap;
};

struct TabClicks {
  ui::kit::Response tab;
  bool close = false;
};

[[nodiscard]] float tab_width(std::string_view title);
TabClicks document_tab(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, const TabView& view);

}  // namespace quirelet::gui
