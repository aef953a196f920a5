#include "chrome/chrome_menu_entries.hpp"

#include "commands/history_labels.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string command_menu_title(std::string_view id, std::string_view english_title) {
  // A title the catalogue gives the command itself comes first, also for undo and redo; else a
  // step to undo or redo names itself.
  const std::string by_id = ui::tr_command_title(id, "");
  if (!by_id.empty()) return by_id;
  return translate_command_title(english_title);
}

std::string shortcut_text(const engine::CommandSpec& command) {
  return command.shortcut ? engine::format_shortcut_label(*command.shortcut) : std::string();
}

std::vector<CommandEntry> command_menu_entries(std::string_view group, const CommandLookup& lookup) {
  std::vector<CommandEntry> entries;
  for (const engine::CommandSpec& command : engine::command_table()) {
    if (!command.group || *command.group != group) continue;
    entries.push_back({command.id, command_menu_title(command.id, lookup.english_title(command)),
                       shortcut_text(command), lookup.enabled(command)});
  }
  return entries;
}

}  // namespace quirelet::gui
