// The documents open when the window last closed, remembered by path and reopened at start-up,
// and the settings record they are kept in: the home area restores and writes it, and the window
// adds what its chrome, the combine screen and the tabs hold.
#include <algorithm>
#include <filesystem>

#include "app/app.hpp"

namespace quirelet::gui {

void App::start_home(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder) {
  home_.start(storage, std::move(recovery_folder));
  const ui::GuiSettings& settings = home_.settings();
  // The settings and the chrome number the three theme preferences alike.
  set_theme_preference(static_cast<ThemePreference>(settings.theme));
  combine_.load_own_actions(settings.actions);
  combine_.load_column_order(settings.combine_columns);
  // The panels keep the flag that the rail and the comment tools read and change.
  panels_.comments_panel_closed = settings.comments_panel_closed;
}

void App::save(ui::shell::Storage& storage) {
  ui::GuiSettings& settings = home_.settings();
  settings.actions = combine_.stored_own_actions();
  combine_.store_column_order(settings.combine_columns);
  settings.comments_panel_closed = panels_.comments_panel_closed;
  settings.theme = static_cast<ui::ThemePreference>(chrome_.theme_preference);
  // Following the system keeps the flag of the last fixed choice.
  if (chrome_.theme_preference != ThemePreference::System) settings.dark_colours = chrome_.dark_mode;
  // Once quitting is decided, the tabs may already be closing: the capture made then counts.
  settings.last_session = close_confirmed_ && last_session_ ? *last_session_ : session_snapshot();
  home_.save(storage);
}

// The window closes only once every unsaved tab was saved or dropped: no copy is needed now.
// (The autosave side calls this step clear_recovery_copies; the saving side defines it.)
void App::remove_recovery_copies_if_clean() {
  if (!first_unsaved_tab()) home_.remove_recovery_copies();
}

// A close the program decides itself (after the last answer of the close question) does not pass
// through the window's close request.
void App::on_exit() {
  remove_recovery_copies_if_clean();
}

ui::LastSession App::session_snapshot() const {
  ui::LastSession snapshot;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const engine::DocumentSession* session = engine_.find(tabs_[i].document_id);
    // Documents never saved have nothing to reopen from.
    if (session == nullptr || !session->path) continue;
    const std::string path = absolute_path_text(session->path->string());
    snapshot.files.push_back({path, tabs_[i].current_page});
    if (active_tab_ == i) snapshot.active = path;
  }
  return snapshot;
}

void App::restore_last_session(bool reopen, ui::LastSession session, const std::vector<std::string>& command_line_paths,
                               const std::vector<std::string>& recovered_paths) {
  if (!reopen) return;
  std::vector<std::string> skip;
  for (const std::string& path : command_line_paths) skip.push_back(absolute_path_text(path));
  for (const std::string& path : recovered_paths) skip.push_back(absolute_path_text(path));
  std::optional<PasswordPrompt> kept = std::exchange(files_.password_prompt, std::nullopt);
  std::optional<std::size_t> active;
  for (const ui::SessionFile& entry : session.files) {
    if (std::ranges::find(skip, entry.path) != skip.end()) continue;
    std::error_code error;
    if (!std::filesystem::is_regular_file(entry.path, error)) continue;
    const bool open_already = std::ranges::any_of(tabs_, [&](const DocumentTab& tab) {
      const engine::DocumentSession* open = engine_.find(tab.document_id);
      return open != nullptr && open->path && absolute_path_text(open->path->string()) == entry.path;
    });
    if (open_already) continue;
    const std::size_t before = tabs_.size();
    (void)open_path(entry.path);
    if (files_.password_prompt && !kept) kept = std::move(files_.password_prompt);
    files_.password_prompt.reset();
    if (tabs_.size() == before) continue;
    DocumentTab& tab = tabs_.back();
    tab.go_to_page(entry.page);
    if (session.active == entry.path) active = tabs_.size() - 1;
  }
  files_.password_prompt = std::move(kept);
  if (active) active_tab_ = active;
}

void App::restore_last_session(const std::vector<std::string>& command_line_paths) {
  restore_last_session(home_.settings().reopen_last_session, home_.take_session_to_restore(), command_line_paths,
                       home_.recovered_paths());
}

}  // namespace quirelet::gui
