// The documents open when the window last closed, remembered by path and reopened at start-up.
#include <algorithm>
#include <filesystem>

#include "app/app.hpp"

namespace quirelet::gui {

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
    const engine::DocumentSession* opened = engine_.find(tab.document_id);
    const std::uint64_t count = opened != nullptr ? opened->inspection.pages.size() : 0;
    tab.go_to_page(entry.page, count);
    if (session.active == entry.path) active = tabs_.size() - 1;
  }
  files_.password_prompt = std::move(kept);
  if (active) active_tab_ = active;
}

void App::restore_last_session(const std::vector<std::string>& command_line_paths) {
  std::vector<std::string> recovered;
  for (const RecoveryMeta& record : home_.pending_recovery) {
    if (record.path) recovered.push_back(*record.path);
  }
  restore_last_session(home_.settings.reopen_last_session, std::exchange(home_.session_to_restore, {}),
                       command_line_paths, recovered);
}

}  // namespace quirelet::gui
