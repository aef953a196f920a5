#pragma once
// The rows of the keyboard shortcuts dialog: the command table's shortcuts, then the shortcuts
// of the page view, find bar and page organizer that no command row carries.
#include <span>
#include <string>
#include <vector>

#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::gui {

struct ShortcutRow {
  // How the action is triggered, then what it does; both translated.
  std::string keys;
  std::string description;
  friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

// The rows in the order the dialog lists them; `macos` writes the command rows' keys with the
// macOS symbols (the dialog passes false).
[[nodiscard]] std::vector<ShortcutRow> command_shortcut_rows(bool macos);

// The rows as a grid of two columns: the keys in the monospace face, then the description.
void shortcut_grid(ui::kit::Ui& ui, std::span<const ShortcutRow> rows);

}  // namespace quirelet::gui
