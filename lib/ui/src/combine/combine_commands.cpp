// The combine screen's commands, the files handed to its list, unlocking and combining.

#include <algorithm>
#include <cctype>

#include "app/app.hpp"
#include "app/picked_files.hpp"
#include "combine/combine_area.hpp"
#include "combine/combine_folder.hpp"
#include "combine/combine_status.hpp"
#include "home/home_labels.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// The page.combine id is handled here and every other id goes to run_wizard_command, whose false
// answer is passed back unchanged. An unknown id therefore changes nothing in this area.
bool CombineArea::run_command(const engine::CommandSpec& command) {
  if (command.id != std::string_view("page.combine")) return run_wizard_command(command);
  show_screen();
  return true;
}

// Two flags are set because they end separately: `open` gives the screen its tab in the title bar,
// while `active` puts it on show, and hide_screen clears only `active`. Adding files or asking for
// an empty folder also ends here, so the user sees the list that the result or message belongs to.
void CombineArea::show_screen() {
  screen_.list.open = true;
  screen_.list.active = true;
  // The combine screen is a view of its own: no document tab stays selected.
  app_.clear_active_tab();
}

void CombineArea::close_files() {
  // Asked before the reset, so that the answer describes the screen as the user had it. When
  // another view was on show, the method stops after emptying the list and the active tab stays as
  // it is.
  const bool was_shown = shown();
  screen_.reset();
  if (!was_shown) return;
  const std::vector<std::uint64_t> documents = app_.tab_documents();
  if (!documents.empty()) (void)app_.activate_tab_of(documents.back());
}

// The two kinds of "no" differ: none means the command is not governed by this list, while false
// means it is but cannot run now. With the screen on show and nothing to undo, Undo gets false; a
// command of another kind gets none.
std::optional<bool> CombineArea::history_gate(const engine::CommandSpec& command) const {
  if (!shown()) return std::nullopt;
  // Every row of the undo kind follows the list's own history here, Revert as well as Undo.
  const engine::CommandEnablement kind = command.enablement;
  // An open unlock popup holds row ids taken from the list, so both directions report false until
  // it is gone.
  if (kind == engine::CommandEnablement::CanUndo) return screen_.list.can_undo() && !screen_.list.unlock_request;
  if (kind == engine::CommandEnablement::CanRedo) return screen_.list.can_redo() && !screen_.list.unlock_request;
  return std::nullopt;
}

bool CombineArea::run_history(const engine::CommandSpec& command) {
  // The gate covers the whole undo kind, but only these two ids step the list. Revert has a gate
  // value here and still gets false from this method.
  const bool step = command.id == std::string_view("edit.undo") || command.id == std::string_view("edit.redo");
  if (!step || !history_gate(command).has_value()) return false;
  if (command.id == std::string_view("edit.undo")) {
    (void)screen_.list.undo_redo(false);
  } else {
    (void)screen_.list.undo_redo(true);
  }
  // The command counts as handled whatever undo_redo answered, since its result is dropped.
  return true;
}

// Works together with add_combine_folder: a folder among the paths is handed there, and that
// method calls back with the PDFs it found. Plain files are gathered in `files` and added in one
// batch at the end or just before a folder.
void CombineArea::add_paths(const std::vector<std::string>& paths) {
  std::vector<AddedFile> files;
  for (const std::string& given : paths) {
    const std::filesystem::path path(given);
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as no folder
    // and goes on to the read below, which reports the failure. Files gathered so far are added
    // before the folder is scanned, which keeps the given order: a.pdf, a folder, b.pdf gives a,
    // the folder's PDFs, then b.
    if (std::filesystem::is_directory(path, error)) {
      // A dropped folder brings its subfolders along.
      if (!files.empty()) add_combine_files(std::exchange(files, {}));
      add_combine_folder(path, true);
      continue;
    }
    auto bytes = read_whole_file(path);
    // One unreadable file ends the call. Files gathered since the last folder are not added, while
    // batches already handed over stay on the list.
    if (!bytes) {
      app_.set_status(ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"),
                                            {{"name", picked_file_name(given)}, {"e", bytes.error()}}));
      show_screen();
      return;
    }
    files.push_back({picked_file_name(given), std::nullopt, std::move(*bytes), file_write_time(path)});
  }
  // Runs with an empty batch too, for example when the last path was a folder; the screen is shown
  // all the same.
  add_combine_files(std::move(files));
}

void CombineArea::pick_files_to_add() {
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  app_.pick_open_paths(PickPurpose::Combine, std::move(request), true);
}

namespace {

// The folder dialog's answer: the first folder chosen is scanned, with its subfolders when the
// request asked for them; a cancelled dialog never calls it.
auto combine_folder_picked(CombineArea& area, bool subfolders) {
  // `area` is held by reference and used when the dialog answers, so the CombineArea must still
  // exist then. `subfolders` is copied because the parameter is gone by that time.
  return [&area, subfolders](App&, const std::vector<std::string>& paths) {
    if (!paths.empty()) area.add_combine_folder(paths.front(), subfolders);
  };
}

}  // namespace

void CombineArea::pick_combine_folder(bool subfolders) {
  platform::FileDialogSpec request;
  request.title = ui::tr(subfolders ? "Add folder and subfolders" : "Add folder");
  (void)app_.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                                 combine_folder_picked(*this, subfolders));
}

void CombineArea::add_combine_folder(const std::filesystem::path& folder, bool subfolders) {
  const CombineFolderScan scan = scan_combine_folder(folder, subfolders);
  const std::string name = combine_folder_name(folder);
  // add_paths is not reached on this path, so the screen has to be shown here.
  if (scan.found.empty()) {
    app_.set_status(ui::fill_placeholders(ui::tr("No PDFs found in {folder}"), {{"folder", name}}));
    show_screen();
    return;
  }
  std::vector<std::string> paths;
  paths.reserve(scan.found.size());
  for (const std::filesystem::path& pdf : scan.found) paths.push_back(pdf.string());
  add_paths(paths);
  if (scan.limited) {
    app_.set_status(ui::fill_placeholders(ui::tr("Added the first {n} PDFs in {folder}"),
                                          {{"n", std::to_string(kCombineFolderLimit)}, {"folder", name}}));
  }
}

void CombineArea::load_own_actions(const std::vector<ui::ActionPreset>& saved) {
  // Replaces the whole list. A selected name that no longer exists needs no care here: the
  // wizard's list page falls back to the first action when it draws.
  wizard_.own_actions = own_actions_from(saved);
}

std::vector<ui::ActionPreset> CombineArea::stored_own_actions() const {
  return saved_actions(wizard_.own_actions);
}

// The record names the columns in the same order as the table does.
void CombineArea::load_column_order(const ui::CombineColumnLayout& layout) {
  // The casts carry the enum values over unchanged, and the loop runs over the record's size, so
  // the screen's order must have at least that many places.
  for (std::size_t i = 0; i < layout.order.size(); ++i) {
    screen_.columns.order[i] = static_cast<CombineColumn>(layout.order[i]);
  }
  // Without saved widths the table uses its own defaults, which follow the window. Widths are
  // stored by column and not by place, so a changed order does not disturb them.
  screen_.columns.widths = layout.widths;
}

void CombineArea::store_column_order(ui::CombineColumnLayout& layout) const {
  for (std::size_t i = 0; i < layout.order.size(); ++i) {
    layout.order[i] = static_cast<ui::CombineColumn>(screen_.columns.order[i]);
  }
  layout.widths = screen_.columns.widths;
}

// Tab places are turned into document ids through tab_documents. A place past the end or an id
// without a session is skipped silently, and a document whose bytes cannot be had is named on the
// status line while the rest are still added.
void CombineArea::add_open_documents_to_combine(const std::vector<std::size_t>& tabs) {
  std::vector<AddedFile> files;
  const std::vector<std::uint64_t> documents = app_.tab_documents();
  for (const std::size_t tab : tabs) {
    if (tab >= documents.size()) continue;
    const std::uint64_t id = documents[tab];
    const engine::DocumentSession* session = app_.engine().find(id);
    if (session == nullptr) continue;
    // The document as it stands, unsaved changes included.
    auto bytes = app_.engine().document_bytes(id);
    if (!bytes) {
      app_.set_status(ui::fill_placeholders(ui::tr("Couldn't add {name}: {e}"),
                                            {{"name", session->display_name}, {"e", bytes.error().describe()}}));
      continue;
    }
    std::string name = session->display_name;
    std::string lower = name;
    // Only the lowered copy is tested, so "Report.PDF" keeps its name and "Untitled" becomes
    // "Untitled.pdf". The lambda takes unsigned char because tolower is undefined for negative
    // values, which a plain char can hold for non-ASCII bytes.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!lower.ends_with(".pdf")) name += ".pdf";
    std::optional<std::string> note;
    if (session->modified) note = std::string(ui::tr("Includes unsaved changes"));
    // Only an unchanged document is what its file holds, so only then does the file's date apply.
    std::optional<std::int64_t> written;
    if (!session->modified && session->path) written = file_write_time(*session->path);
    files.push_back({std::move(name), std::move(note), std::move(*bytes), written});
  }
  add_combine_files(std::move(files));
}

void CombineArea::add_combine_files(std::vector<AddedFile> files) {
  std::vector<CombineEntry> rows;
  for (AddedFile& file : files) {
    // Each file is first examined without a password, before its document is moved into the row. A
    // refused file is reported and skipped, and the others still go on the list.
    auto status = combine_file_status(file.document, std::nullopt);
    if (!status) {
      // A refusal without a reason is a wrong password; that reason stays in English.
      const std::string reason = status.error().value_or("the password is wrong");
      app_.set_status(ui::fill_placeholders(ui::tr("Couldn't add {name}: {e}"), {{"name", file.name}, {"e", reason}}));
      continue;
    }
    CombineEntry row;
    row.name = std::move(file.name);
    row.note = std::move(file.note);
    row.document = std::move(file.document);
    row.modified = file.modified;
    row.apply_status(std::move(*status), std::nullopt);
    rows.push_back(std::move(row));
  }
  screen_.list.append(std::move(rows));
  show_screen();
}

// With rows 2 and 4 selected and only 4 locked, a request from row 2 targets row 4, while one from
// row 0 selects row 0 and targets it alone. No row, or one past the end, falls back to the
// selection.
void CombineArea::open_unlock_popup(std::optional<std::size_t> row, float x, float y) {
  CombineList& list = screen_.list;
  UnlockRequest request;
  request.position = {x, y};
  if (row && *row < list.entries().size() && !list.selection().contains(list.entries()[*row].id)) {
    // A row outside the selection becomes the selection and is unlocked alone.
    list.select_row(*row, false, false);
    request.ids = {list.entries()[*row].id};
  } else {
    // The selected rows that still need a password.
    for (const CombineEntry& e : list.entries()) {
      if (e.lock != CombineLock::None && list.selection().contains(e.id)) request.ids.push_back(e.id);
    }
  }
  // With no target nothing opens, and an open popup stays.
  if (!request.ids.empty()) screen_.list.unlock_request = std::move(request);
}

bool CombineArea::unlock_combine_files(const std::vector<std::uint64_t>& ids, const std::string& password) {
  // Successes are collected before anything changes, so a password that fits no row leaves neither
  // a changed row nor an undo step.
  std::vector<std::pair<std::uint64_t, CombineFileStatus>> opened;
  for (const std::uint64_t id : ids) {
    const CombineEntry* entry = screen_.list.find(id);
    if (entry == nullptr || entry->lock == CombineLock::None) continue;
    if (auto status = combine_file_status(entry->document, password)) opened.emplace_back(id, std::move(*status));
  }
  if (opened.empty()) return false;
  screen_.list.record_undo();
  std::size_t free = 0;
  for (auto& [id, status] : opened) {
    CombineEntry* entry = screen_.list.find(id);
    if (entry == nullptr) continue;
    entry->apply_status(std::move(status), password);
    // A row can take the password and still keep a lock, so only rows left with none are counted.
    // Two freed out of three ids reads "Unlocked 2 of 3 files"; a single id gets no message.
    free += entry->lock == CombineLock::None ? 1 : 0;
  }
  if (ids.size() >= 2) {
    app_.set_status(ui::fill_placeholders(ui::tr("Unlocked {n} of {m} files"),
                                          {{"n", std::to_string(free)}, {"m", std::to_string(ids.size())}}));
  }
  return true;
}

void CombineArea::start_combining() {
  const CombineList& list = screen_.list;
  if (list.entries().empty()) return;
  std::vector<engine::CombineInput> inputs;
  std::vector<std::optional<std::string>> passwords;
  for (const CombineEntry& e : list.entries()) {
    // Empty text or only spaces and tabs becomes no page range; anything else is passed on as
    // typed.
    const bool blank = e.pages_text.find_first_not_of(" \t") == std::string::npos;
    inputs.push_back({combine_title(e.name), e.document, blank ? std::nullopt : std::optional(e.pages_text)});
    // Passwords pair with inputs by index, so both vectors must grow together in this loop.
    passwords.push_back(e.password);
  }
  auto combined = engine::combine_into_new_document(app_.engine().clock, inputs, passwords);
  // A failure returns before the reset, so the list stays as it was for another try.
  if (!combined) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't combine files: {e}"), {{"e", combined.error().describe()}}));
    return;
  }
  const std::size_t count = inputs.size();
  screen_.reset();
  (void)app_.open_result("Combined.pdf", std::move(*combined),
                         ui::fill_placeholders(ui::tr("Combined {n} files"), {{"n", std::to_string(count)}}));
}

// The outer optional tells whether the key belongs here, the inner value whether its text was
// accepted. An unreadable combine-add path still counts as accepted; its message goes to the
// status line.
std::optional<std::expected<void, std::string>> CombineArea::set_option(const std::string& key,
                                                                        const std::string& value) {
  if (key == "combine-add") {
    add_paths({value});
    return std::expected<void, std::string>{};
  }
  if (key == "action-run") {
    // The answers of the file dialog and the folder dialog: {"files": [...], "folder": "..."}.
    const auto answer = nlohmann::json::parse(value, nullptr, false);
    // Parsing without exceptions yields a discarded value for malformed text, which fails
    // is_object. Each contains test must precede its lookup, because operator[] on a const object
    // requires the key to exist.
    if (!answer.is_object() || !answer.contains("files") || !answer["files"].is_array() || !answer.contains("folder") ||
        !answer["folder"].is_string()) {
      return std::unexpected("action-run needs {\"files\": [paths], \"folder\": path}");
    }
    std::vector<std::string> files;
    for (const auto& file : answer["files"]) {
      // Entries that are not strings are dropped without an error.
      if (file.is_string()) files.push_back(file.get<std::string>());
    }
    run_action_with_answers(files, answer["folder"].get<std::string>());
    return std::expected<void, std::string>{};
  }
  return std::nullopt;
}

void CombineArea::add_state(nlohmann::json& report) const {
  nlohmann::json rows = nlohmann::json::array();
  const CombineList& list = screen_.list;
  for (const CombineEntry& e : list.entries()) {
    rows.push_back({{"name", e.name},
                    {"pages", e.page_count},
                    {"page_range", e.pages_text},
                    {"problem", e.problem ? nlohmann::json(*e.problem) : nlohmann::json(nullptr)},
                    {"warnings", e.warnings},
                    {"modified", e.modified ? nlohmann::json(*e.modified) : nlohmann::json(nullptr)},
                    {"selected", list.selection().contains(e.id)}});
  }
  // Stays null while the list has no sort.
  nlohmann::json sort = nullptr;
  if (list.sort()) {
    sort = {{"column", english_title(list.sort()->column)}, {"ascending", list.sort()->ascending}};
  }
  const auto blocker = combine_blocker(list);
  add_wizard_state(report);
  nlohmann::json columns = nlohmann::json::array();
  // Titles are listed as the columns stand from left to right, after any move by the user.
  for (const CombineColumn column : screen_.columns.order) columns.push_back(english_title(column));
  report["combine"] = {{"open", screen_.list.open},
                       {"columns", std::move(columns)},
                       {"shown", shown()},
                       {"rows", std::move(rows)},
                       {"sort", std::move(sort)},
                       {"unlock_open", screen_.list.unlock_request.has_value()},
                       {"blocker", blocker ? nlohmann::json(*blocker) : nlohmann::json(nullptr)}};
}

}  // namespace quirelet::gui
