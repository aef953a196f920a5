#pragma once
// The side panels a document can show beside its pages, and what the rail and the panel's
// header say about each.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quirelet::gui {

enum class SidePanel : std::uint8_t {
  Comments = 0,
  Bookmarks = 1,
  Pages = 2,
  Fields = 3,
  Layers = 4,
  Attachments = 5,
  Signatures = 6,
  AccessibilityChecker = 7,
  Search = 8,
  Compare = 9,
};

// One button of the rail: its panel, a short mark drawn in place of an icon, the icon's name and
// the hover text (which is also the button's accessible name).
struct RailEntry {
  SidePanel panel;
  std::string_view icon;
  std::string_view hover;
};

// The rail's buttons top to bottom; the last one shows only while a check report exists.
[[nodiscard]] std::span<const RailEntry> rail_entries() noexcept;
// The panel's header title (English).
[[nodiscard]] std::string_view side_panel_title(SidePanel panel) noexcept;
// The name ui.state reports ("Comments", "Pages", ...).
[[nodiscard]] std::string_view side_panel_name(SidePanel panel) noexcept;
[[nodiscard]] std::optional<SidePanel> side_panel_from_name(std::string_view name) noexcept;

}  // namespace quirelet::gui
