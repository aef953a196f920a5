// Opening, saving and closing documents, and the edits and history of the active one.

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <filesystem>

#include "app/app.hpp"
#include "app/tab_for_file.hpp"
#include "commands/history_labels.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/create/image_intake.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/edit_rules.hpp"
#include "quirelet/organize/initial_view.hpp"
#include "quirelet/platform/file_read.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::string& path, std::size_t at_most) {
  auto bytes = platform::read_file(path, at_most);
  if (!bytes) return std::unexpected(bytes.error().message());
  return std::move(*bytes);
}

std::expected<base::SharedBytes, std::string> read_whole_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return base::SharedBytes(std::move(*bytes));
}

std::optional<std::string> last_path_name(const std::string& path) {
  std::filesystem::path last;
  for (const std::filesystem::path& component : std::filesystem::path(path)) {
    if (!component.empty() && component != ".") last = component;
  }
  if (last.empty() || last == ".." || last.has_root_directory()) return std::nullopt;
  return base::utf8_lossy(base::byte_view(last.string()));
}

std::string display_file_name(const std::string& path) {
  return last_path_name(path).value_or(base::utf8_lossy(base::byte_view(path)));
}

std::expected<bool, std::string> App::open_or_activate_path(const std::string& path) {
  // A file already open in a tab is shown there rather than opened a second time: two tabs of
  // one file would each save over the other's edits.
  if (const std::optional<std::size_t> shown = tab_for_file(tabs_, engine_, path)) {
    active_tab_ = *shown;
    return false;
  }
  const std::size_t before = tabs_.size();
  const std::string name = display_file_name(path);
  // A prompt already waiting for another document's password stays unless this open replaces it
  // (a file that needs a password of its own) or ends it (a document opened).
  std::optional<std::string> failure;
  auto bytes = read_whole_file(path);
  if (!bytes) {
    failure = ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", name}, {"e", bytes.error()}});
  } else if (auto opened = open_file(name, path, std::move(*bytes), true); !opened) {
    failure = ui::fill_placeholders(ui::tr("Couldn't open {name}: {e}"), {{"name", name}, {"e", opened.error()}});
  }
  if (failure) {
    workspace_.set_status(*failure);
    return std::unexpected(*failure);
  }
  if (tabs_.size() > before) return false;
  if (files_.password_prompt) return true;
  return std::unexpected("couldn't open " + path);
}

std::expected<void, std::string> App::open_file(std::string name, std::optional<std::string> path,
                                                base::SharedBytes bytes, bool activate) {
  const auto kind = create::classify_input_file(name, bytes.span());
  if (kind == create::InputKind::Image || kind == create::InputKind::Text) {
    const std::optional<std::size_t> before = active_tab_;
    auto converted = engine::create_document_from_files(engine_.clock, name, bytes);
    std::expected<base::SharedBytes, std::string> built =
        converted ? std::expected<base::SharedBytes, std::string>(std::move(converted->bytes))
                  : std::unexpected(converted.error().describe());
    auto opened = open_created_document(pdf_name_for(name), std::move(built));
    if (opened && !activate && before) active_tab_ = before;
    return opened;
  }
  // A file of no known kind is handed to the engine like a PDF, which says why it can't open it.
  return open(std::move(name), std::move(path), std::move(bytes), std::nullopt, activate);
}

std::expected<void, std::string> App::open(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                           std::optional<std::string> password, bool activate) {
  auto id = open_document_guarded(engine_, name, bytes, path, password);
  if (!id) {
    const OpenFailure::Kind why = id.error().kind;
    if (why == OpenFailure::Kind::PasswordRequired || why == OpenFailure::Kind::WrongPassword) {
      std::optional<std::string> error;
      if (why == OpenFailure::Kind::WrongPassword) error = "Incorrect password. Try again.";
      files_.password_prompt =
          PasswordPrompt{std::move(name), {}, std::move(path), std::move(error), std::move(bytes), activate};
      return {};
    }
    return std::unexpected(id.error().text());
  }
  files_.password_prompt.reset();
  const engine::DocumentSession* opened = engine_.find(*id);
  if (opened == nullptr) return std::unexpected(std::string("the document could not be opened"));
  // A document opened for reading shows what it brings along: its comments, else its bookmarks.
  if (activate && !panels_.side_panel) {
    if (!opened->inspection.annotations.empty()) {
      panels_.side_panel = SidePanel::Comments;
    } else if (!opened->inspection.outline.empty()) {
      panels_.side_panel = SidePanel::Bookmarks;
    }
  }
  tabs_.push_back(new_tab(*id));
  // A background open leaves the active tab as it was, even when none is active.
  if (activate) active_tab_ = tabs_.size() - 1;
  DocumentTab& tab = tabs_.back();
  if (const engine::DocumentSession* session = engine_.find(*id); session != nullptr && session->document) {
    const organize::InitialView initial = organize::read_initial_view(*session->document);
    apply_initial_view(tab, initial, session->inspection.pages.size());
    // The document's page mode picks the side panel it opens with; without one the panel stays.
    if (active_tab_ == tabs_.size() - 1) {
      using Mode = organize::InitialPageMode;
      switch (initial.page_mode) {
        case Mode::PageOnly: break;
        // The bookmarks panel says itself when a document has none, so asking for it is enough.
        case Mode::Outlines: panels_.side_panel = SidePanel::Bookmarks; break;
        case Mode::Thumbs: panels_.side_panel = SidePanel::Pages; break;
        case Mode::Attachments: panels_.side_panel = SidePanel::Attachments; break;
        case Mode::OptionalContent: panels_.side_panel = SidePanel::Layers; break;
      }
    }
  }
  if (activate) enter_mode_for_opened_document();
  if (path) home_.note_recent_file(*id);
  return {};
}

DocumentTab App::new_tab(std::uint64_t document_id) const {
  const ui::GuiSettings& settings = home_.settings();
  DocumentTab tab;
  tab.document_id = document_id;
  if (const engine::DocumentSession* session = engine_.find(document_id)) tab.take_pages(session->inspection.pages);
  // The settings and the view number the three layouts alike.
  tab.view.page_layout = static_cast<PageLayout>(settings.default_layout);
  switch (settings.default_zoom.kind) {
    case ui::DefaultZoom::Kind::FitWidth: tab.view.fit_mode = FitMode::Width; break;
    case ui::DefaultZoom::Kind::FitPage: tab.view.fit_mode = FitMode::Page; break;
    case ui::DefaultZoom::Kind::Custom:
      tab.view.fit_mode = FitMode::Custom;
      tab.view.zoom = std::clamp(settings.default_zoom.factor, kMinZoom, kMaxZoom);
      break;
  }
  return tab;
}

void App::apply_initial_view(DocumentTab& tab, const organize::InitialView& initial, std::uint64_t page_count) {
  using Layout = organize::InitialPageLayout;
  switch (initial.page_layout) {
    case Layout::Default: break;
    case Layout::SinglePage: tab.view.page_layout = PageLayout::Single; break;
    case Layout::OneColumn: tab.view.page_layout = PageLayout::Continuous; break;
    case Layout::TwoPageLeft:
    case Layout::TwoColumnLeft: tab.view.page_layout = PageLayout::TwoUp; break;
    case Layout::TwoPageRight:
    case Layout::TwoColumnRight:
      tab.view.page_layout = PageLayout::TwoUp;
      tab.view.cover_page = true;
      break;
  }
  using Kind = organize::InitialMagnification::Kind;
  const ViewRect& c = tab.view.viewport_rect;
  const std::array<float, 2> centre{(c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2};
  switch (initial.magnification.kind) {
    case Kind::Default: break;
    case Kind::ActualSize: tab.set_zoom(1, centre); break;
    case Kind::FitPage:
    case Kind::FitVisible: tab.view.fit_mode = FitMode::Page; break;
    case Kind::FitWidth: tab.view.fit_mode = FitMode::Width; break;
    case Kind::FitHeight: tab.view.fit_mode = FitMode::Height; break;
    case Kind::Percent: tab.set_zoom(static_cast<float>(initial.magnification.percent / 100), centre); break;
  }
  if (initial.open_page > 0 && initial.open_page < page_count) tab.go_to_page(initial.open_page);
}

void App::enter_mode_for_opened_document() {
  const auto mode = chrome_.option_workspace_mode.value_or(static_cast<WorkspaceMode>(home_.settings().default_mode));
  if (chrome_.option_workspace_mode) {
    chrome_.workspace_mode = mode;
  } else if (mode != chrome_.workspace_mode) {
    chrome_area_.choose_workspace_mode(kWorkspaceModes[static_cast<std::size_t>(mode)]);
  }
}

void App::submit_open_password(std::optional<std::string> password) {
  std::optional<PasswordPrompt> prompt = std::exchange(files_.password_prompt, std::nullopt);
  // A recovered copy's record belongs to this prompt only when the prompt is for that copy.
  std::optional<RecoveryMeta> restored = home_.take_restored_copy();
  if (prompt && password) {
    if (restored && (restored->name != prompt->name || prompt->path)) restored.reset();
    const std::string name = prompt->name;
    if (auto opened = open(prompt->name, prompt->path, prompt->bytes, std::move(password), prompt->activate); !opened) {
      workspace_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't open {name}: {e}"), {{"name", name}, {"e", opened.error()}}));
    } else if (files_.password_prompt) {
      // A wrong password asks again; the record waits for the next answer.
      home_.keep_restored_copy(std::move(restored));
    } else if (restored) {
      home_.adopt_recovered_document(*restored);
    }
  }
  if (!files_.password_prompt) files_.password_prompt = std::exchange(files_.next_password_prompt, std::nullopt);
}

void App::settle_recovery(RecoveryChoice choice) {
  // Opening the copies would take the waiting prompt away, so it is held aside meanwhile.
  std::optional<PasswordPrompt> waiting = std::exchange(files_.password_prompt, std::nullopt);
  const std::vector<std::string> keys = home_.pending_recovery_keys();
  if (choice == RecoveryChoice::Recover) recover_documents(keys);
  if (choice == RecoveryChoice::Discard) discard_recovered(keys);
  if (!waiting) return;
  if (files_.password_prompt) {
    files_.next_password_prompt = std::move(waiting);
  } else {
    files_.password_prompt = std::move(waiting);
  }
}

bool AreaContext::open_result(std::string name, std::expected<base::SharedBytes, std::string> built,
                              std::string notice) {
  if (auto opened = open_created_document(std::move(name), std::move(built)); !opened) {
    set_status(ui::fill_placeholders(ui::tr("Couldn't open the result: {e}"), {{"e", opened.error()}}));
    return false;
  }
  set_status(std::move(notice));
  return true;
}

std::expected<void, std::string> App::open_created_document(std::string name,
                                                            std::expected<base::SharedBytes, std::string> built) {
  if (!built) return std::unexpected(built.error());
  auto id = open_document_guarded(engine_, std::move(name), std::move(*built), std::nullopt, std::nullopt);
  if (!id) return std::unexpected(id.error().text());
  engine::DocumentSession* session = engine_.find(*id);
  if (session == nullptr) return std::unexpected(std::string("the new document could not be opened"));
  // It exists only in memory until it is saved.
  session->modified = true;
  tabs_.push_back(new_tab(*id));
  active_tab_ = tabs_.size() - 1;
  return {};
}

namespace {

// The allocator keeps freed blocks for reuse; a closed document's hundreds of megabytes of page
// images and parsed objects are handed back to the system instead.
void give_back_freed_memory() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

}  // namespace

void App::close_tab(std::size_t index) {
  if (index >= tabs_.size()) return;
  const std::uint64_t id = tabs_[index].document_id;
  (void)engine_.close(id);
  // The panels' and the organizer's thumbnails, texts and render workers go with the document,
  // not at the next frame that draws them (the home screen draws none).
  panels_.documents.erase(id);
  organizer_.forget(id);
  form_page_.forget(id);
  tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
  give_back_freed_memory();
  if (!active_tab_) return;
  if (tabs_.empty()) {
    active_tab_.reset();
  } else if (*active_tab_ > index || *active_tab_ >= tabs_.size()) {
    // The tab left of a closed active tab takes its place; later tabs move one to the left.
    active_tab_ = *active_tab_ == 0 ? 0 : *active_tab_ - 1;
  }
}

bool App::tab_has_unsaved_changes(std::size_t index) const {
  if (index >= tabs_.size()) return false;
  const engine::DocumentSession* session = engine_.find(tabs_[index].document_id);
  return session != nullptr && (session->modified || tab_holds_input(index));
}

bool App::tab_holds_input(std::size_t index) const {
  const std::uint64_t document = tabs_[index].document_id;
  return content_edit_.holds_input(document) || fill_sign_.holds_text(document) || form_page_.holds_input(document);
}

bool App::prepare_document_for_save(std::uint64_t document_id) {
  const auto index = workspace_.tab_of(document_id);
  if (!index) return true;
  if (active_tab_ != index) {
    if (!tab_holds_input(*index)) return true;
    active_tab_ = *index;
  }
  return workspace_.flush_pending_edits();
}

std::optional<std::size_t> App::first_unsaved_tab() const {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (tab_has_unsaved_changes(i)) return i;
  }
  return std::nullopt;
}

void App::request_close_tab(std::size_t index) {
  if (index >= tabs_.size()) return;
  if (tab_has_unsaved_changes(index)) {
    pending_close_ = PendingClose{CloseKind::CloseDocument, tabs_[index].document_id};
  } else {
    close_tab(index);
  }
}

void App::request_close_all_tabs() {
  for (std::size_t i = tabs_.size(); i-- > 0;) {
    if (!tab_has_unsaved_changes(i)) close_tab(i);
  }
  if (first_unsaved_tab()) {
    const std::uint64_t kept = pending_close_ ? pending_close_->document_id : 0;
    pending_close_ = PendingClose{CloseKind::AllTabs, kept};
  }
}

void App::resolve_pending_close(ui::shell::Context* context, CloseChoice choice) {
  const std::optional<PendingClose> request = std::exchange(pending_close_, std::nullopt);
  if (!request) return;
  std::optional<std::size_t> target;
  if (request->kind == CloseKind::CloseDocument) {
    target = workspace_.tab_of(request->document_id);
  } else {
    target = first_unsaved_tab();
    if (!target) {
      if (request->kind == CloseKind::Window) {
        close_confirmed_ = true;
        if (context != nullptr) context->close();
      }
      return;
    }
  }
  if (request->kind == CloseKind::Window) {
    if (choice == CloseChoice::Cancel) {
      last_session_.reset();
    } else if (!last_session_) {
      last_session_ = session_snapshot();
    }
  }
  if (!target || choice == CloseChoice::Cancel) return;
  const std::uint64_t document_id = tabs_[*target].document_id;
  if (choice == CloseChoice::DontSave) {
    close_tab(*target);
    continue_close(PendingClose{request->kind, document_id}, context);
    return;
  }
  active_tab_ = *target;
  if (!prepare_document_for_save(document_id)) return;
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr) return;
  if (!session->path) {
    // A document that was never saved needs a file name first; the close goes on from the
    // dialog's answer.
    ask_save_path(document_id, PendingClose{request->kind, document_id});
    return;
  }
  if (!save_document_to(document_id, session->path->string())) return;
  close_after_save(PendingClose{request->kind, document_id}, context);
}

void App::close_after_save(PendingClose request, ui::shell::Context* context) {
  if (const auto index = workspace_.tab_of(request.document_id)) close_tab(*index);
  continue_close(request, context);
}

// After one document of a close was dealt with: ask about the next changed one, or let the
// window close when it was the window's close and none is left.
void App::continue_close(PendingClose request, ui::shell::Context* context) {
  if (request.kind == CloseKind::CloseDocument || pending_close_) return;
  if (first_unsaved_tab()) {
    pending_close_ = request;
  } else if (request.kind == CloseKind::Window) {
    close_confirmed_ = true;
    if (context != nullptr) context->close();
  }
}

bool App::save_document_to(std::uint64_t document_id, const std::string& path) {
  if (!prepare_document_for_save(document_id)) return false;
  // With the preference on, what Fill & Sign placed becomes part of the pages first, as a step
  // of its own that undo can take back.
  if (home_.settings().flatten_fill_sign && engine_.find(document_id) != nullptr) {
    if (auto flattened = engine::apply_session_edit(engine_, document_id, engine::EditOperation::FlattenFillAndSign{});
        !flattened) {
      workspace_.set_status(flattened.error().describe());
      return false;
    }
  }
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr) {
    workspace_.set_status(std::string(ui::tr("The document was closed before it could be saved.")));
    return false;
  }
  const std::string name = session->display_name;
  // The engine decides between a rewrite and an update appended to the loaded bytes; a copy
  // elsewhere of a document whose edits took content away is written whole, so that what was
  // removed does not travel to the new file in an earlier revision.
  std::error_code error;
  const bool elsewhere = !session->path || !std::filesystem::equivalent(*session->path, path, error) || error;
  auto bytes = elsewhere && engine_.rewrite_for_other_file(document_id) ? engine_.save_rewritten(document_id)
                                                                        : engine_.document_bytes(document_id);
  if (!bytes) {
    workspace_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't save {name}: {e}"), {{"name", name}, {"e", bytes.error().describe()}}));
    return false;
  }
  const auto span = bytes->span();
  const std::string_view view = base::text_view(span);
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    workspace_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't save {name}: {e}"), {{"name", name}, {"e", written.error()}}));
    return false;
  }
  if (auto reloaded = engine_.reload_from_bytes(document_id, *bytes, std::filesystem::path(path)); !reloaded) {
    workspace_.set_status(
        ui::fill_placeholders(ui::tr("Saved, but reopening failed: {e}"), {{"e", reloaded.error().describe()}}));
    return false;
  }
  home_.forget_recovery_copy(document_id);
  workspace_.set_status(ui::fill_placeholders(ui::tr("Saved {name}"), {{"name", display_file_name(path)}}));
  return true;
}

bool App::save_tab(std::size_t index, bool save_as) {
  if (index >= tabs_.size()) return false;
  // Text still being typed on the page is part of what the user saves.
  if (!prepare_document_for_save(tabs_[index].document_id)) return false;
  const engine::DocumentSession* session = engine_.find(tabs_[index].document_id);
  if (session == nullptr) return false;
  if (!save_as && session->path) return save_document_to(tabs_[index].document_id, session->path->string());
  ask_save_path(tabs_[index].document_id, std::nullopt);
  return false;
}

void App::ask_save_path(std::uint64_t document_id, std::optional<PendingClose> then_close) {
  const engine::DocumentSession* session = engine_.find(document_id);
  if (session == nullptr) return;
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = proposed_save_name(session->display_name);
  workspace_.request_file_dialog(
      platform::FileDialogKind::SaveFile, std::move(request), {},
      then_close ? save_then_close_answer(*then_close, document_id) : save_as_answer(document_id));
}

PickerCallback App::save_as_answer(std::uint64_t document_id) {
  return [document_id](App& app, std::vector<std::string> paths) {
    (void)app.save_document_to(document_id, paths.front());
  };
}

PickerCallback App::save_then_close_answer(PendingClose then_close, std::uint64_t document_id) {
  return [then_close, document_id](App& app, std::vector<std::string> paths) {
    if (!app.save_document_to(document_id, paths.front())) return;
    app.close_after_save(then_close, nullptr);
    if (app.close_confirmed_) app.files_.close_window = true;
  };
}

// A step back or forth may take the selected comment away or give its place to another: the
// selection ends with every undo and redo.
void App::forget_selected_comment() {
  if (DocumentTab* tab = workspace_.active_tab()) tab->view.selected_comment.reset();
}

void App::undo_or_redo(bool redo) {
  const auto id = workspace_.active_document();
  if (!id) return;
  if (auto step = redo ? engine_.redo(*id) : engine_.undo(*id)) {
    forget_selected_comment();
    workspace_.set_status(ui::fill_placeholders(redo ? ui::tr("Redid {label}") : ui::tr("Undid {label}"),
                                                {{"label", history_label(*step)}}));
  } else {
    workspace_.set_status(step.error().describe());
  }
}

void App::undo_command() {
  const engine::CommandSpec* command = engine::find_command("edit.undo");
  if (command == nullptr || !combine_.run_history(*command)) undo_or_redo(false);
}

void App::redo_command() {
  const engine::CommandSpec* command = engine::find_command("edit.redo");
  if (command == nullptr || !combine_.run_history(*command)) undo_or_redo(true);
}

void App::revert_to_saved() {
  const auto id = workspace_.active_document();
  if (!id) return;
  if (auto reverted = engine_.revert_to_saved(*id); !reverted) {
    show_engine_error(reverted.error());
    return;
  }
  if (const engine::DocumentSession* session = engine_.find(*id)) workspace_.active_tab()->sync_with_document(*session);
  workspace_.set_status(std::string(ui::tr("Reverted to the last saved version")));
}

}  // namespace quirelet::gui
