// The commands the chrome carries out itself (the palette, the theme, read mode), the one way its
// menus, buttons and palette rows run a command, and what the chrome reports.
#include <imgui.h>

#include "chrome/chrome_area.hpp"
#include "quirelet/ui/control/debug_text.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::gui {

// Looks the preference up in the constexpr table, so the reference stays valid for the whole run
// and callers may keep it.
const ThemeMenuEntry& theme_menu_entry(ThemePreference preference) {
  for (const ThemeMenuEntry& choice : kThemeMenuEntries) {
    if (choice.preference == preference) return choice;
  }
  // Each enumerator has a row, so only a value cast from outside the enum gets here, and it reads
  // as the Dark row. The index follows the table's order: moving rows changes the fallback.
  return kThemeMenuEntries[2];
}

void set_theme_preference(ChromeState& chrome, ThemePreference preference) {
  chrome.theme_preference = preference;
  // With System chosen and the desktop silent, the old flag passes through: going from Dark to
  // System then stays dark.
  chrome.dark_mode = theme_is_dark(preference, chrome.system_dark, chrome.dark_mode);
  // An empty optional equals neither true nor false, so the comparison in install_theme fails and
  // the theme is installed again.
  chrome.installed_dark.reset();
}

// Both functions capture `this` and ask for the active tab at each call, so a lookup must not
// outlive the area but follows a change of tab. With no tab open the title is asked for without a
// document.
CommandLookup ChromeArea::command_lookup() const {
  return {[this](const engine::CommandSpec& command) {
            const DocumentTab* tab = app_.active_tab();
            return app_.engine().command_title(command,
                                               tab != nullptr ? std::optional(tab->document_id) : std::nullopt);
          },
          [this](const engine::CommandSpec& command) { return app_.command_enabled(command); }};
}

// The id is noted before the dispatcher runs, so report() names the choice even when the command
// is refused.
void ChromeArea::run_choice(std::string_view id) {
  state_.last_command = std::string(id);
  (void)app_.run_command(id);
}

void ChromeArea::invoke_command(std::string_view id) {
  state_.last_command = std::string(id);
  // An id only the catalogue knows gets the same notice wherever it was chosen.
  app_.invoke_command(id);
}

// Leaves the workspace mode alone: in read mode the page is set, yet report() still gives the
// panel as closed.
void ChromeArea::show_tools_page(std::string_view tool_id) {
  state_.tools_panel_open = true;
  state_.selected_tool_id = std::string(tool_id);
}

ui::Palette ChromeArea::palette() const {
  return ui::theme_palette();
}

// The order matters: the desktop's wish first, then the flag derived from it, then the comparison
// with what is installed. When nothing changed, it returns before touching the toolkit.
void ChromeArea::install_theme(ui::shell::Context& context) {
  switch (context.system_theme()) {
    case ui::shell::SystemTheme::Dark: state_.system_dark = true; break;
    case ui::shell::SystemTheme::Light: state_.system_dark = false; break;
    case ui::shell::SystemTheme::Unknown: state_.system_dark.reset(); break;
  }
  state_.dark_mode = theme_is_dark(state_.theme_preference, state_.system_dark, state_.dark_mode);
  if (state_.installed_dark == state_.dark_mode) return;
  ui::apply_theme(state_.dark_mode);
  context.set_text_gamma(ui::theme_visuals(state_.dark_mode).text_gamma);
  state_.installed_dark = state_.dark_mode;
}

bool ChromeArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "view.palette") {
    // Clearing the focus flag makes the search field ask for the keyboard when the palette is next
    // drawn.
    state_.palette_open = !state_.palette_open;
    state_.palette_field_focused = false;
  } else if (id == "view.theme") {
    // The toggle goes by the palette in use, not by the preference, and always leaves a fixed
    // choice: System on a dark desktop becomes Light and no longer follows the desktop.
    set_theme_preference(state_, state_.dark_mode ? ThemePreference::Light : ThemePreference::Dark);
  } else if (id == "view.theme.system") {
    set_theme_preference(state_, ThemePreference::System);
  } else if (id == "view.theme.light") {
    set_theme_preference(state_, ThemePreference::Light);
  } else if (id == "view.theme.dark") {
    set_theme_preference(state_, ThemePreference::Dark);
  } else if (id == "view.full_screen") {
    state_.full_screen = !state_.full_screen;
    app_.ui().context().request_full_screen(state_.full_screen);
  } else if (id == "view.read_mode") {
    // The mode held before reading is not remembered: Edit, then Read, then the command again ends
    // in All.
    state_.workspace_mode = state_.workspace_mode == WorkspaceMode::Read ? WorkspaceMode::All : WorkspaceMode::Read;
  } else {
    return false;
  }
  return true;
}

nlohmann::json ChromeArea::report() const {
  std::string_view mode;
  for (const WorkspaceModeInfo& info : kWorkspaceModes) {
    if (info.mode == state_.workspace_mode) mode = info.key;
  }
  // The panel counts as open only outside read mode, although its own flag survives the mode. A
  // tool, desktop theme or last command that is not set is reported as null.
  return {
      {"workspace_mode", mode},
      {"tools_panel_open", state_.tools_panel_open && state_.workspace_mode != WorkspaceMode::Read},
      {"tools_panel_tool", state_.selected_tool_id ? nlohmann::json(*state_.selected_tool_id) : nullptr},
      // What the panel shows, in the words a diagnosis prints it: AllTools, or Tool("id").
      {"tools_panel_content", ui::control::tools_panel_debug_text(state_.selected_tool_id)},
      {"palette_query", state_.palette_query},
      {"theme", theme_menu_entry(state_.theme_preference).key},
      {"theme_preference", theme_menu_entry(state_.theme_preference).key},
      {"dark", state_.dark_mode},
      {"system_theme", state_.system_dark ? nlohmann::json(*state_.system_dark ? "dark" : "light") : nullptr},
      {"full_screen", state_.full_screen},
      {"window",
       {{"position", state_.window.position}, {"size", state_.window.size}, {"maximised", state_.window.maximised}}},
      {"last_command", state_.last_command.empty() ? nlohmann::json(nullptr) : nlohmann::json(state_.last_command)}};
}

}  // namespace quirelet::gui
