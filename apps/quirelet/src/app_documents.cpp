// Opening, saving and closing documents, and the edits and history of the active one.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app.hpp"
#include "quirelet/engine/edit_rules.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"

namespace quirelet::gui {
namespace {

// Opens in binary mode so that no newline translation changes the bytes. The errno text of a
// failure is the reason open_path() puts after the file name.
std::expected<base::SharedBytes, std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(std::string(std::strerror(errno)));
  return base::SharedBytes(std::move(bytes));
}

}  // namespace

// "/docs/report.pdf" gives "report.pdf"; "/docs/" has an empty last component and comes back
// whole.
std::string display_file_name(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string();
  return name.empty() ? path : name;
}

// Success is read off the tab count, since open_file() adds a tab only once the engine has
// accepted the bytes; the value is then false. A failure leaves its reason in the status notice,
// and that same text is returned as the error.
std::expected<bool, std::string> App::open_path(const std::string& path) {
  const std::size_t before = tabs_.size();
  const std::string name = display_file_name(path);
  auto bytes = read_whole_file(path);
  if (!bytes) {
    set_status("Couldn't read " + name + ": " + bytes.error());
  } else if (auto opened = open_file(name, path, std::move(*bytes), true); !opened) {
    set_status("Couldn't open " + name + ": " + opened.error());
  }
  if (tabs_.size() > before) return false;
  if (!status_.empty()) return std::unexpected(status_);
  return std::unexpected("couldn't open " + path);
}

std::expected<void, std::string> App::open_file(std::string name, std::optional<std::string> path,
                                                base::SharedBytes bytes, bool activate) {
  std::optional<std::filesystem::path> file;
  if (path) file = *path;
  // The session comes first and the tab second, so a refused file leaves both the tab list and the
  // active tab as they were.
  auto id = engine::open_session_guarded(engine_, std::move(name), std::move(file), std::move(bytes), std::nullopt);
  if (!id) return std::unexpected(id.error().describe());
  DocumentTab tab;
  tab.document_id = *id;
  tabs_.push_back(std::move(tab));
  // With no active tab the new one becomes active even when `activate` is false, so an open
  // document is never left without an active tab here.
  if (activate || !active_tab_) active_tab_ = tabs_.size() - 1;
  return {};
}

// Closes without asking; request_close_tab() is the way in that checks for unsaved changes. An
// index past the end is ignored. The session is closed before the erase because the tab holds its
// id.
void App::close_tab(std::size_t index) {
  if (index >= tabs_.size()) return;
  (void)engine_.close(tabs_[index].document_id);
  tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!active_tab_) return;
  if (tabs_.empty()) {
    // With three tabs and tab 2 active, closing tab 0 makes the active index 1, still the same
    // document. Closing active tab 2 also gives 1, its left neighbour. Closing active tab 1 leaves
    // the index at 1, which now names the former tab 2.
    active_tab_.reset();
  } else if (*active_tab_ > index || *active_tab_ >= tabs_.size()) {
    // The tab left of a closed active tab takes its place; later tabs move one to the left.
    active_tab_ = *active_tab_ == 0 ? 0 : *active_tab_ - 1;
  }
}

bool App::tab_has_unsaved_changes(std::size_t index) const {
  if (index >= tabs_.size()) return false;
  const engine::DocumentSession* session = engine_.find(tabs_[index].document_id);
  return session != nullptr && session->modified;
}

std::optional<std::size_t> App::tab_of(std::uint64_t document_id) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].document_id == document_id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> App::first_unsaved_tab() const {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tab_has_unsaved_changes(i)) return i;
  }
  return std::nullopt;
}

// A changed document is only noted here; its tab stays until resolve_pending_close() gets the
// answer. The note holds the document id, not the index, because indexes shift when other tabs
// close in the meantime.
void App::request_close_tab(std::size_t index) {
  if (index >= tabs_.size()) return;
  if (tab_has_unsaved_changes(index)) {
    pending_close_ = PendingClose{CloseKind::Tab, tabs_[index].document_id};
  } else {
    close_tab(index);
  }
}

void App::request_close_all_tabs() {
  // Runs from the last tab to the first, as close_tab() erases from the list and moves later tabs
  // down; the indexes still to be visited stay valid. Only changed documents remain for the
  // question.
  for (std::size_t i = tabs_.size(); i-- > 0;) {
    if (!tab_has_unsaved_changes(i)) close_tab(i);
  }
  if (first_unsaved_tab()) {
    const std::uint64_t kept = pending_close_ ? pending_close_->document_id : 0;
    pending_close_ = PendingClose{CloseKind::AllTabs, kept};
  }
}

void App::resolve_pending_close(ui::shell::Context* context, CloseChoice choice) {
  // The request is taken out before anything else, so every early return below ends the close, and
  // continue_close(), which does nothing while a request is pending, can put the next one in
  // place.
  const std::optional<PendingClose> request = std::exchange(pending_close_, std::nullopt);
  if (!request) return;
  std::optional<std::size_t> target;
  if (request->kind == CloseKind::Tab) {
    target = tab_of(request->document_id);
  } else {
    // A window or all-tabs close ignores the stored id and takes the first changed tab anew each
    // round, so each answer deals with one document.
    target = first_unsaved_tab();
    if (!target) {
      if (request->kind == CloseKind::Window) {
        close_confirmed_ = true;
        if (context != nullptr) context->close();
      }
      return;
    }
  }
  if (!target || choice == CloseChoice::Cancel) return;
  const std::uint64_t document_id = tabs_[*target].document_id;
  if (choice == CloseChoice::DontSave) {
    close_tab(*target);
    continue_close(PendingClose{request->kind, document_id}, context);
    return;
  }
  // Brings the document being saved to the front, so a save that fails or needs a file name leaves
  // the user on it.
  active_tab_ = *target;
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr) return;
  if (!session->path) {
    // A document that was never saved needs a file name, which only the save dialog asks for.
    set_status("Choose where to save " + session->display_name + " with Save as… first");
    return;
  }
  // A failed save stops the whole close with the tab still open and the reason in the status
  // notice.
  if (!save_document_to(document_id, session->path->string())) return;
  if (const auto index = tab_of(document_id)) close_tab(*index);
  continue_close(PendingClose{request->kind, document_id}, context);
}

// After one document of a close was dealt with: ask about the next changed one, or let the
// window close when it was the window's close and none is left.
void App::continue_close(PendingClose request, ui::shell::Context* context) {
  // A single-tab close has no next step. For the other kinds each round removes one changed tab,
  // so with two changed documents the question comes up twice before the close ends.
  if (request.kind == CloseKind::Tab || pending_close_) return;
  if (first_unsaved_tab()) {
    pending_close_ = request;
  } else if (request.kind == CloseKind::Window) {
    close_confirmed_ = true;
    if (context != nullptr) context->close();
  }
}

// Writes the document's current bytes to `path`, then reopens the session from those same bytes
// under that path. True means both steps worked; false always leaves a reason in the status
// notice, and a closing caller must then keep the tab.
bool App::save_document_to(std::uint64_t document_id, const std::string& path) {
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr) {
    set_status("The document was closed before it could be saved.");
    return false;
  }
  const std::string name = session->display_name;
  auto bytes = engine_.document_bytes(document_id);
  if (!bytes) {
    set_status("Couldn't save " + name + ": " + bytes.error().describe());
    return false;
  }
  const auto span = bytes->span();
  // The view borrows from `bytes`, which has to outlive the write and is used again for the
  // reload.
  const std::string_view view(reinterpret_cast<const char*>(span.data()), span.size());
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    set_status("Couldn't save " + name + ": " + written.error());
    return false;
  }
  // By now the file is on disk, so a failure here is worded differently from a failed write,
  // though it also returns false.
  if (auto reloaded = engine_.reload_from_bytes(document_id, *bytes, std::filesystem::path(path)); !reloaded) {
    set_status("Saved, but reopening failed: " + reloaded.error().describe());
    return false;
  }
  set_status("Saved " + display_file_name(path));
  return true;
}

bool App::save_tab(std::size_t index, bool save_as) {
  if (index >= tabs_.size()) return false;
  const engine::DocumentSession* session = engine_.find(tabs_[index].document_id);
  if (session == nullptr) return false;
  // Choosing a new file name needs the save dialog, which this build does not have yet.
  if (save_as || !session->path) return false;
  return save_document_to(tabs_[index].document_id, session->path->string());
}

// Without an active document this returns false and leaves the status notice alone.
bool App::apply_edit(const engine::EditOperation& operation) {
  const auto id = active_document();
  if (!id) return false;
  if (auto applied = engine::apply_session_edit(engine_, *id, operation); !applied) {
    set_status(engine::edit_operation_label(operation) + " failed: " + applied.error().describe());
    return false;
  }
  return true;
}

void App::undo() {
  const auto id = active_document();
  if (!id) return;
  if (auto undone = engine_.undo(*id)) {
    set_status("Undid " + *undone);
  } else {
    set_status(undone.error().describe());
  }
}

void App::redo() {
  const auto id = active_document();
  if (!id) return;
  if (auto redone = engine_.redo(*id)) {
    set_status("Redid " + *redone);
  } else {
    set_status(redone.error().describe());
  }
}

void App::revert_to_saved() {
  const auto id = active_document();
  if (!id) return;
  if (auto reverted = engine_.revert_to_saved(*id); !reverted) {
    set_status(reverted.error().describe());
    return;
  }
  set_status("Reverted to the last saved version");
}

}  // namespace quirelet::gui
