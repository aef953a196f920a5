// The commands the chrome carries out itself (the palette, the theme, read mode) and the one
// way its menus, buttons and palette rows run a command.
#include <imgui.h>

#include "app/app.hpp"
#include "commands/catalogue_screens.hpp"
#include "home/home_tool_availability.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::gui {

const ThemeChoice& theme_choice(ThemePreference preference) {
  for (const ThemeChoice& choice : kThemeChoices) {
    if (choice.preference == preference) return choice;
  }
  return kThemeChoices[2];
}

void set_theme_preference(ChromeState& chrome, ThemePreference preference) {
  chrome.theme = preference;
  chrome.dark_theme = theme_is_dark(preference, chrome.system_dark, chrome.dark_theme);
  chrome.installed_dark.reset();
}

CommandLookup App::command_lookup() const {
  return {[this](const engine::CommandSpec& command) { return engine_.command_title(command, active_document()); },
          [this](const engine::CommandSpec& command) { return command_enabled(command); }};
}

void App::run_chrome_choice(std::string_view id) {
  chrome_.last_command = std::string(id);
  (void)dispatch_command(id);
}

void App::invoke_chrome_command(std::string_view id) {
  chrome_.last_command = std::string(id);
  if (engine::find_command(id) != nullptr) {
    (void)dispatch_command(id);
    return;
  }
  // An id only the catalogue knows gets the same notice wherever it was chosen.
  if (open_built_catalogue_item(id)) return;
  set_status(catalogue_availability_notice(id));
}

bool App::open_built_catalogue_item(std::string_view id) {
  const auto built = built_catalogue_item(id);
  if (!built) return false;
  if (!built->space_audit) {
    (void)dispatch_command(built->command);
    return true;
  }
  // The audit applies where its optimizer does.
  const engine::CommandSpec* host = engine::find_command(built->command);
  if (host != nullptr && !command_enabled(*host)) {
    refuse(*host);
    return true;
  }
  optimize_.take_space_audit(true);
  dialogs_.open = ModalDialog::of(ModalDialog::Kind::AuditSpace);
  return true;
}

void App::show_tools_page(std::string_view tool_id) {
  chrome_.tools_panel_open = true;
  chrome_.tools_panel_tool = std::string(tool_id);
}

ui::Palette App::chrome_palette() const {
  return ui::palette_for(chrome_.dark_theme);
}

void App::install_chrome_theme(const ui::shell::Context& context) {
  switch (context.system_theme()) {
    case ui::shell::SystemTheme::Dark: chrome_.system_dark = true; break;
    case ui::shell::SystemTheme::Light: chrome_.system_dark = false; break;
    case ui::shell::SystemTheme::Unknown: chrome_.system_dark.reset(); break;
  }
  chrome_.dark_theme = theme_is_dark(chrome_.theme, chrome_.system_dark, chrome_.dark_theme);
  if (chrome_.installed_dark == chrome_.dark_theme) return;
  ui::apply_theme_style(chrome_.dark_theme);
  chrome_.installed_dark = chrome_.dark_theme;
}

bool App::run_chrome_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "view.palette") {
    chrome_.palette_open = !chrome_.palette_open;
    chrome_.palette_field_focused = false;
  } else if (id == "view.theme") {
    set_theme_preference(chrome_, chrome_.dark_theme ? ThemePreference::Light : ThemePreference::Dark);
  } else if (id == "view.theme.system") {
    set_theme_preference(chrome_, ThemePreference::System);
  } else if (id == "view.theme.light") {
    set_theme_preference(chrome_, ThemePreference::Light);
  } else if (id == "view.theme.dark") {
    set_theme_preference(chrome_, ThemePreference::Dark);
  } else if (id == "view.full_screen") {
    chrome_.full_screen = !chrome_.full_screen;
    ui_.context().request_full_screen(chrome_.full_screen);
  } else if (id == "view.read_mode") {
    chrome_.workspace_mode = chrome_.workspace_mode == WorkspaceMode::Read ? WorkspaceMode::All : WorkspaceMode::Read;
  } else {
    return false;
  }
  return true;
}

nlohmann::json App::chrome_report() const {
  std::string_view mode;
  for (const WorkspaceModeInfo& info : kWorkspaceModes) {
    if (info.mode == chrome_.workspace_mode) mode = info.key;
  }
  return {
      {"workspace_mode", mode},
      {"tools_panel_open", chrome_.tools_panel_open && chrome_.workspace_mode != WorkspaceMode::Read},
      {"tools_panel_tool", chrome_.tools_panel_tool ? nlohmann::json(*chrome_.tools_panel_tool) : nullptr},
      {"palette_query", chrome_.palette_query},
      {"theme", theme_choice(chrome_.theme).key},
      {"theme_preference", theme_choice(chrome_.theme).key},
      {"dark", chrome_.dark_theme},
      {"system_theme", chrome_.system_dark ? nlohmann::json(*chrome_.system_dark ? "dark" : "light") : nullptr},
      {"full_screen", chrome_.full_screen},
      {"window",
       {{"position", chrome_.window.position}, {"size", chrome_.window.size}, {"maximised", chrome_.window.maximised}}},
      {"last_command", chrome_.last_command.empty() ? nlohmann::json(nullptr) : nlohmann::json(chrome_.last_command)}};
}

}  // namespace quirelet::gui
