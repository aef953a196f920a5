#pragma once
// The entries of a command group as the menus show them: one per row of the command table
// whose group matches, in table order, with its title, shortcut text and enabled state.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/command_table.hpp"

namespace quirelet::gui {

struct CommandEntry {
  std::string_view id;
  // Translated, as shown.
  std::string title;
  // "Ctrl+Shift+S", or empty.
  std::string shortcut;
  bool enabled = true;
};

// How the window titles and gates a row right now; the menus and the palette share them so that a
// greyed-out entry is exactly one the dispatcher would refuse.
struct CommandLookup {
  // The untranslated title (the undo entry names the last edit).
  std::function<std::string(const engine::CommandSpec&)> english_title;
  std::function<bool(const engine::CommandSpec&)> enabled;
};

// The title shown for a command: the catalog's entry for its id, else "Undo {action}" /
// "Redo {action}" for a history title, else the translated title.
[[nodiscard]] std::string command_menu_title(std::string_view id, std::string_view english_title);

[[nodiscard]] std::string shortcut_text(const engine::CommandSpec& command);

// `group` is compared byte for byte with the rows' group ("File", never its translation).
[[nodiscard]] std::vector<CommandEntry> command_menu_entries(std::string_view group, const CommandLookup& lookup);

}  // namespace quirelet::gui
