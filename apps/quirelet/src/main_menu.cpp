// The main menu under the Menu button: the command groups File, Edit, Pages, View and Help.
#include <imgui.h>

#include "app.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

void App::draw_main_menu(const ui::Palette& palette) {
  for (const std::string_view group : {"File", "Edit", "Pages", "View", "Help"}) {
    // The submenu is titled in the interface language and lists the rows of the English group.
    const ui::kit::SubmenuScope submenu(ui_, ui::tr(group));
    if (!submenu.open()) continue;
    if (group == "View") {
      draw_view_menu(palette);
    } else {
      draw_command_group(group);
    }
  }
}

void App::draw_command_group(std::string_view group) {
  for (const CommandEntry& entry : command_menu_entries(group, command_lookup())) {
    if (entry.id == "file.open_recent") {
      // The recent files live with the home screen; without them the entry stays greyed out.
      (void)ui::kit::menu_entry(ui_, entry.title, {.enabled = false, .id = std::string(entry.id)});
      continue;
    }
    if (ui::kit::menu_entry(ui_, entry.title,
                            {.enabled = entry.enabled, .shortcut = entry.shortcut, .id = std::string(entry.id)})
            .clicked) {
      run_chrome_choice(entry.id);
    }
  }
}

void App::draw_view_menu(const ui::Palette&) {
  // The zoom, fit, rotation and page-history entries of the active tab come first once the page
  // view offers them.
  draw_command_group("View");
  {
    const ui::kit::SubmenuScope theme(ui_, ui::tr("Display theme"));
    if (theme.open()) draw_theme_choices();
  }
}

void App::draw_theme_choices() {
  for (const ThemeChoice& choice : kThemeChoices) {
    if (ui::kit::menu_entry(ui_, ui::tr(choice.label), {.selected = chrome_.theme == choice.preference}).clicked) {
      run_chrome_choice(choice.command);
    }
  }
}

}  // namespace quirelet::gui
