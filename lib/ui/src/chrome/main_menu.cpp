// The main menu under the Menu button: the command groups File, Edit, Pages, View and Help.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "chrome/chrome_area.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

namespace {

struct RecentChoice {
  std::optional<std::string> path;
  bool clear = false;
};

// The files newest first, each with its path as hover text, then the entry that empties the list.
RecentChoice recent_files_menu(ui::kit::Ui& ui, const std::vector<ui::RecentFile>& recent) {
  RecentChoice choice;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    // Two files of one name in different folders are still two entries.
    const ui::kit::Response r = ui::kit::menu_entry(ui, recent[i].name, {.id = "recent_file_" + std::to_string(i)});
    ui::kit::hover_text(ui, r, recent[i].path);
    if (r.clicked) choice.path = recent[i].path;
  }
  ui::kit::menu_separator();
  if (ui::kit::menu_entry(ui, ui::tr("Clear Recent Files"), {.id = "file.clear_recent"}).clicked) choice.clear = true;
  return choice;
}

}  // namespace

void ChromeArea::main_menu(const ui::Palette& palette) {
  for (const std::string_view group : {"File", "Edit", "Pages", "View", "Help"}) {
    // The submenu is titled in the interface language and lists the rows of the English group.
    const ui::kit::SubmenuScope submenu(app_.ui(), ui::tr(group));
    if (!submenu.open()) continue;
    if (group == "File") {
      file_submenu();
    } else if (group == "View") {
      ViewMenu(palette.text_weak);
    } else {
      command_menu_group(group);
    }
  }
}

// The group is named in English: the command table's groups are matched byte for byte.
void ChromeArea::file_submenu() {
  command_menu_group("File");
}

void ChromeArea::command_menu_group(std::string_view group, std::span<const std::string_view> drawn_already) {
  for (const CommandEntry& entry : command_menu_entries(group, command_lookup())) {
    if (std::ranges::find(drawn_already, entry.id) != drawn_already.end()) continue;
    if (entry.id == "file.open_recent") {
      const std::vector<ui::RecentFile>& recent = app_.settings().recent;
      if (recent.empty()) {
        (void)ui::kit::menu_entry(app_.ui(), entry.title, {.enabled = false, .id = std::string(entry.id)});
        continue;
      }
      RecentChoice choice;
      {
        const ui::kit::SubmenuScope submenu(app_.ui(), entry.title);
        if (submenu.open()) choice = recent_files_menu(app_.ui(), recent);
      }
      // A file already open in a tab is brought forward rather than opened twice.
      if (choice.path) {
        state_.last_command = std::string(entry.id);
        (void)app_.open_path(*choice.path);
      }
      if (choice.clear) run_choice("file.clear_recent");
      continue;
    }
    if (ui::kit::menu_entry(app_.ui(), entry.title,
                            {.enabled = entry.enabled, .shortcut = entry.shortcut, .id = std::string(entry.id)})
            .clicked) {
      run_choice(entry.id);
    }
  }
}

void ChromeArea::side_panel_menu() {
  for (std::uint8_t value = 0; value <= static_cast<std::uint8_t>(SidePanel::Compare); ++value) {
    const auto panel = static_cast<SidePanel>(value);
    if (!ui::kit::menu_entry(
             app_.ui(), ui::tr(side_panel_title(panel)),
             {.selected = panels_.side_panel == panel, .id = "side_panel_menu_" + std::string(side_panel_name(panel))})
             .clicked) {
      continue;
    }
    panels_.side_panel = panel;
    if (panel == SidePanel::Comments) panels_.comments_panel_closed = false;
  }
}

void ChromeArea::theme_submenu() {
  const ui::kit::SubmenuScope theme(app_.ui(), ui::tr("Display theme"));
  if (theme.open()) theme_menu_entries();
}

void ChromeArea::theme_menu_entries() {
  for (const ThemeMenuEntry& choice : kThemeMenuEntries) {
    if (ui::kit::menu_radio_entry(app_.ui(), ui::tr(choice.label),
                                  {.selected = state_.theme_preference == choice.preference})
            .clicked) {
      run_choice(choice.command);
    }
  }
}

}  // namespace quirelet::gui
