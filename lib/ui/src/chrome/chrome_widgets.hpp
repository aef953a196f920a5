#pragma once
// The chrome's own painted widgets: square icon buttons named by their hover text, icon buttons
// with a label, and the document tab with its icon and close mark.
#include <optional>
#include <string>
#include <string_view>

#include "chrome/tab_strip_layout.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// A square icon button named by its hover text, the shared icon button with the chrome's ids.
struct GlyphButton {
  std::string_view id{};
  std::string_view icon{};
  // The accessible name and the hover text.
  std::string_view hover{};
  float size = 28;
  bool selected = false;
  bool enabled = true;
};

ui::kit::Response glyph_button(ui::kit::Ui& ui, const ui::Palette& palette, const GlyphButton& button);

struct TabView {
  std::string title;
  std::optional<std::string> details;
  bool unsaved = false;
  bool active = false;
  WidthCap width_cap;
  std::string_view icon = "file-text";
};

struct TabClicks {
  ui::kit::Response tab;
  bool close = false;
};

[[nodiscard]] float tab_width(std::string_view title);
TabClicks document_tab(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, const TabView& view);

}  // namespace quirelet::gui
