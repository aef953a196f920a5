// The home area's part of the application: restoring and saving the settings record, the
// recent files, pinning folders, web links and the commands of this area.
#include <cstdlib>
#include <span>

#include "app/app.hpp"
#include "home/home_folder_picker.hpp"
#include "home/home_frames.hpp"
#include "home/home_recent.hpp"
#include "home/home_tool_availability.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/text/locale.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Tests shorten the autosave interval through the environment; anything unusable keeps a minute.
double autosave_interval_from_environment() {
  const char* text = std::getenv("QUIRELET_AUTOSAVE_SECONDS");
  if (text == nullptr) return kAutosaveSeconds;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && seconds >= 0.1 && seconds <= 3600 ? seconds : kAutosaveSeconds;
}

}  // namespace

std::string default_author() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view text(value);
    const auto bytes = base::byte_view(text);
    if (base::is_valid_utf8(bytes) && !base::trim_unicode_white_space(text).empty()) return std::string(text);
  }
  return "Guest";
}

void App::start_home(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder) {
  ui::GuiSettings& settings = home_.settings;
  settings.author = default_author();
  if (storage != nullptr) {
    const auto current = storage->get_string(ui::kSettingsKey);
    const auto previous = storage->get_string(ui::kPreviousSettingsKey);
    const auto text = ui::stored_settings_text(current ? std::optional<std::string_view>(*current) : std::nullopt,
                                               previous ? std::optional<std::string_view>(*previous) : std::nullopt);
    if (text) {
      ui::SettingsServices services = ui::default_settings_services();
      services.accept_date_format = [](std::string_view pattern) {
        return engine::parse_date_format(pattern).has_value();
      };
      const ui::SettingsRestore restored = ui::restore_settings(settings, *text, services);
      if (restored.pinned_folders) home_.folders.mark_due();
    }
  }
  // The record read is what start-up reopens; what a save writes comes from the tabs.
  home_.session_to_restore = std::exchange(settings.last_session, {});
  // The settings and the chrome number the three theme preferences alike.
  set_theme_preference(chrome_, static_cast<ThemePreference>(settings.theme));
  if (settings.date_format) (void)engine::set_date_format(engine_, *settings.date_format);
  engine_.date_language = settings.date_language;
  engine_.javascript_off = settings.javascript_disabled;
  combine_.load_own_actions(settings.actions);
  combine_.load_column_order(settings.combine_columns);
  ui::set_current_language(ui::language_for_setting(settings.language));
  home_.autosave_interval = autosave_interval_from_environment();
  home_.recovery_folder = std::move(recovery_folder);
  if (home_.recovery_folder) init_recovery(*home_.recovery_folder);
}

void App::save(ui::shell::Storage& storage) {
  ui::GuiSettings& settings = home_.settings;
  settings.date_format = engine_.date_format;
  settings.date_language = engine_.date_language;
  settings.javascript_disabled = engine_.javascript_off;
  settings.actions = combine_.stored_own_actions();
  combine_.store_column_order(settings.combine_columns);
  settings.theme = static_cast<ui::ThemePreference>(chrome_.theme);
  // Following the system keeps the flag of the last fixed choice.
  if (chrome_.theme != ThemePreference::System) settings.dark_colours = chrome_.dark_theme;
  // Once quitting is decided, the tabs may already be closing: the capture made then counts.
  settings.last_session = close_confirmed_ && home_.last_session ? *home_.last_session : session_snapshot();
  storage.set_string(ui::kSettingsKey, ui::settings_text(settings));
}

void App::on_exit() {
  // The window closes only once every unsaved tab was saved or dropped: no copy is needed now.
  if (first_unsaved_tab()) return;
  if (home_.recovery_store) {
    for (const auto& [document, key] : home_.recovery_keys) home_.recovery_store->remove(key);
  }
  home_.recovery_keys.clear();
}

void App::note_recent_file(std::uint64_t document_id) {
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr || !session->path) return;
  record_recent_file(home_.settings.recent, {session->display_name, session->path->string(),
                                             session->inspection.pages.size(), session->file_bytes.size()});
}

void App::open_or_focus(const std::string& path) {
  // Opening a path brings forward the tab that already shows it.
  (void)open_path(path);
}

bool App::pin_folder(std::string_view text) {
  PinOutcome outcome = pin_folder_to(home_.settings.pinned_folders, text);
  if (outcome.added) home_.folders.mark_due();
  set_status(std::move(outcome.notice));
  return outcome.pinned;
}

void App::open_web_page(std::string_view address) {
  // Before the first frame (a start-up command) nothing is opened.
  if (frames_ == 0) return;
  if (auto opened = open_in_browser(address); !opened) {
    base::log(base::LogLevel::Warn, "Quirelet_ui::help", opened.error());
  }
}

void App::invoke_command(std::string_view id) {
  if (engine::find_command(id) != nullptr) {
    (void)dispatch_command(id);
    return;
  }
  if (open_built_catalogue_item(id)) return;
  set_status(catalogue_availability_notice(id));
}

bool App::run_home_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  std::vector<ui::RecentFile>& recent = home_.settings.recent;
  if (id == "file.open_recent" || id == "file.clear_recent") {
    if (recent.empty()) {
      set_status(std::string(ui::tr("No recent files")));
    } else if (id == "file.open_recent") {
      open_or_focus(recent.front().path);
    } else {
      recent.clear();
    }
  } else if (id == "file.pin_folder") {
    pick_folder_to_pin(*this);
  } else if (id == "app.preferences") {
    home_.dialog = HomeDialog::Preferences;
  } else if (id == "help.about") {
    home_.dialog = HomeDialog::About;
  } else if (const std::string_view address = help_link_address(id); !address.empty()) {
    open_web_page(address);
  } else {
    return false;
  }
  return true;
}

nlohmann::json App::home_report() const {
  nlohmann::json recent = nlohmann::json::array();
  for (const ui::RecentFile& file : home_.settings.recent) recent.push_back(file.path);
  nlohmann::json scans = nlohmann::json::array();
  for (const FolderScan& scan : home_.folders.results()) {
    scans.push_back(
        {{"path", scan.path}, {"shown", scan.files.size()}, {"total", scan.total}, {"unavailable", scan.unavailable}});
  }
  constexpr const char* kDialogs[] = {nullptr, "preferences", "about", "recovery"};
  const char* dialog = kDialogs[static_cast<std::size_t>(home_.dialog)];
  return {{"recent", std::move(recent)},
          {"pinned_folders", home_.settings.pinned_folders},
          {"folder_scans", std::move(scans)},
          {"home_dialog", dialog != nullptr ? nlohmann::json(dialog) : nlohmann::json(nullptr)},
          {"recovery_copies", home_.recovery_keys.size()},
          {"home_frames", home_frames_report()}};
}

}  // namespace quirelet::gui
