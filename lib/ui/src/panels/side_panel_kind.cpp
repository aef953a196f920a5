/*
 * Keeps the fixed tables behind the side panels and looks them up by the panel's number. Titles
 * and names share one index, the enum's value, so a new panel needs an entry at the same place in
 * both. Going from a name back to a panel is a search that casts the found index.
 */
#include "panels/side_panel_kind.hpp"

#include <array>

namespace quirelet::gui {
namespace {

// Search and Compare have no rail button, so this table is shorter than the two below and must not
// be indexed by panel.
constexpr std::array kRail = {
    RailEntry{SidePanel::Comments, "message-square-text", "Comments"},
    RailEntry{SidePanel::Bookmarks, "bookmark", "Bookmarks"},
    RailEntry{SidePanel::Pages, "files", "Page thumbnails"},
    RailEntry{SidePanel::Fields, "text-cursor-input", "Form fields"},
    RailEntry{SidePanel::Layers, "layers", "Layers"},
    RailEntry{SidePanel::Attachments, "paperclip", "Attachments"},
    RailEntry{SidePanel::Signatures, "signature", "Signatures"},
    RailEntry{SidePanel::AccessibilityChecker, "accessibility", "Accessibility Checker"},
};

constexpr std::array<std::string_view, 10> kTitles = {"Comments", "Bookmarks",   "Pages",      "Fields",
                                                      "Layers",   "Attachments", "Signatures", "Accessibility Checker",
                                                      "Search",   "Compare"};

// Differs from the titles in "AccessibilityChecker", written without a space.
constexpr std::array<std::string_view, 10> kNames = {"Comments", "Bookmarks",   "Pages",      "Fields",
                                                     "Layers",   "Attachments", "Signatures", "AccessibilityChecker",
                                                     "Search",   "Compare"};

}  // namespace

std::span<const RailEntry> rail_entries() noexcept {
  return kRail;
}

std::string_view side_panel_title(SidePanel panel) noexcept {
  // at() throws for a value past the table, which ends the program because the function is
  // noexcept.
  return kTitles.at(static_cast<std::size_t>(panel));
}

std::string_view side_panel_name(SidePanel panel) noexcept {
  return kNames.at(static_cast<std::size_t>(panel));
}

std::optional<SidePanel> side_panel_from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // The match is exact, case included: "Accessibility Checker" with its space finds nothing.
    if (kNames[i] == name) return static_cast<SidePanel>(i);
  }
  return std::nullopt;
}

}  // namespace quirelet::gui
