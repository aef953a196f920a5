#pragma once
// The drop-down of the three standard fonts that field appearances and redaction overlays are
// drawn with. The entries are the fonts' own names in every language.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/ui/kit/choice_widgets.hpp"

namespace quirelet::gui {

inline constexpr std::array<std::string_view, 3> kStandardFontNames = {"Helvetica", "Times Roman", "Courier"};

// A field appearance's font, in the order of the list.
enum class StandardFontChoice : std::uint8_t { Helvetica = 0, TimesRoman = 1, Courier = 2 };

// Shows `font` (0 Helvetica, 1 Times Roman, 2 Courier, a larger byte as Courier) and sets it to
// the entry clicked; true when one was.
inline bool standard_font_list(ui::kit::Ui& ui, std::string_view label, std::uint8_t& font, float width,
                               const ui::kit::WidgetOptions& options) {
  const std::vector<std::string> names(kStandardFontNames.begin(), kStandardFontNames.end());
  const std::size_t current = std::min<std::size_t>(font, names.size() - 1);
  std::size_t picked = current;
  if (!ui::kit::choice_box(ui, label, names[current], names, current, picked, width, options).changed) return false;
  font = static_cast<std::uint8_t>(picked);
  return true;
}

inline bool standard_font_list(ui::kit::Ui& ui, std::string_view label, StandardFontChoice& font, float width,
                               const ui::kit::WidgetOptions& options) {
  auto byte = static_cast<std::uint8_t>(font);
  if (!standard_font_list(ui, label, byte, width, options)) return false;
  font = static_cast<StandardFontChoice>(byte);
  return true;
}

}  // namespace quirelet::gui
