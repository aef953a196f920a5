// The combine screen's commands, the files handed to its list, unlocking and combining.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "app/app.hpp"
#include "combine/combine_status.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::gui {
namespace {

std::optional<std::int64_t> modified_seconds(const std::filesystem::path& path) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  const auto system = std::chrono::file_clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

}  // namespace

bool App::run_combine_command(const engine::CommandSpec& command) {
  if (command.id != std::string_view("page.combine")) return false;
  show_combine_screen();
  return true;
}

void App::show_combine_screen() {
  wizard_.open = false;
  combine_.open = true;
  combine_.active = true;
  // The combine screen is a view of its own: no document tab stays selected.
  active_tab_.reset();
}

std::optional<bool> App::combine_history_gate(const engine::CommandSpec& command) const {
  if (!combine_shown()) return std::nullopt;
  if (command.id == std::string_view("edit.undo")) return combine_.list.can_undo() && !combine_.unlock;
  if (command.id == std::string_view("edit.redo")) return combine_.list.can_redo() && !combine_.unlock;
  return std::nullopt;
}

bool App::run_combine_history(const engine::CommandSpec& command) {
  if (!combine_history_gate(command)) return false;
  if (command.id == std::string_view("edit.undo")) {
    (void)combine_.list.undo();
  } else {
    (void)combine_.list.redo();
  }
  return true;
}

void App::add_combine_paths(const std::vector<std::string>& paths) {
  std::vector<AddedFile> files;
  for (const std::string& given : paths) {
    const std::filesystem::path path(given);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::string> inside;
      for (const auto& pdf : pdfs_in_folder(path)) inside.push_back(pdf.string());
      if (inside.empty()) set_status("There are no PDF files in " + display_file_name(given));
      if (!files.empty()) add_combine_files(std::exchange(files, {}));
      if (!inside.empty()) add_combine_paths(inside);
      continue;
    }
    auto bytes = read_whole_file(path);
    if (!bytes) {
      set_status("Couldn't read " + display_file_name(given) + ": " + bytes.error());
      show_combine_screen();
      return;
    }
    files.push_back({display_file_name(given), std::nullopt, std::move(*bytes), modified_seconds(path)});
  }
  add_combine_files(std::move(files));
}

void App::add_open_documents_to_combine(const std::vector<std::size_t>& tabs) {
  std::vector<AddedFile> files;
  for (const std::size_t tab : tabs) {
    if (tab >= tabs_.size()) continue;
    const std::uint64_t id = tabs_[tab].document_id;
    const engine::DocumentSession* session = engine_.find(id);
    if (session == nullptr) continue;
    // The document as it stands, unsaved changes included.
    auto bytes = engine_.document_bytes(id);
    if (!bytes) {
      set_status("Couldn't add " + session->display_name + ": " + bytes.error().describe());
      continue;
    }
    std::string name = session->display_name;
    std::string lower = name;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!lower.ends_with(".pdf")) name += ".pdf";
    std::optional<std::string> note;
    if (session->modified) note = "Includes unsaved changes";
    files.push_back({std::move(name), std::move(note), std::move(*bytes), std::nullopt});
  }
  add_combine_files(std::move(files));
}

void App::add_combine_files(std::vector<AddedFile> files) {
  std::vector<CombineEntry> rows;
  for (AddedFile& file : files) {
    auto status = combine_file_status(file.document, std::nullopt);
    if (!status) {
      set_status("Couldn't add " + file.name + ": " + status.error().value_or("the password is wrong"));
      continue;
    }
    CombineEntry row;
    row.name = std::move(file.name);
    row.note = std::move(file.note);
    row.document = std::move(file.document);
    row.modified = file.modified;
    apply_status(row, std::move(*status), std::nullopt);
    rows.push_back(std::move(row));
  }
  combine_.list.append(std::move(rows));
  show_combine_screen();
}

void App::open_unlock_popup() {
  UnlockRequest request;
  const CombineList& list = combine_.list;
  const bool from_selection = std::ranges::any_of(list.entries(), [&](const CombineEntry& e) {
    return e.lock != CombineLock::None && list.selection().contains(e.id);
  });
  for (const CombineEntry& e : list.entries()) {
    if (e.lock != CombineLock::None && (!from_selection || list.selection().contains(e.id)))
      request.ids.push_back(e.id);
  }
  if (!request.ids.empty()) combine_.unlock = std::move(request);
}

void App::unlock_rows() {
  UnlockRequest& unlock = *combine_.unlock;
  std::vector<std::pair<std::uint64_t, CombineFileStatus>> opened;
  for (const std::uint64_t id : unlock.ids) {
    const CombineEntry* entry = combine_.list.find(id);
    if (entry == nullptr) continue;
    if (auto status = combine_file_status(entry->document, unlock.password))
      opened.emplace_back(id, std::move(*status));
  }
  if (opened.empty()) {
    unlock.error = "The password is wrong";
    // The field keeps its own copy of the text while it is being edited: let it go first.
    ImGui::ClearActiveID();
    unlock.password.clear();
    unlock.focus_done = false;
    return;
  }
  combine_.list.record_undo();
  for (auto& [id, status] : opened) apply_status(*combine_.list.find(id), std::move(status), unlock.password);
  const std::size_t count = opened.size();
  set_status(count == 1 ? std::string("Unlocked 1 file") : "Unlocked " + std::to_string(count) + " files");
  combine_.unlock.reset();
}

void App::start_combining() {
  const CombineList& list = combine_.list;
  if (list.entries().empty()) return;
  std::vector<engine::CombineInput> inputs;
  std::vector<std::optional<std::string>> passwords;
  for (const CombineEntry& e : list.entries()) {
    const bool blank = e.pages_text.find_first_not_of(" \t") == std::string::npos;
    inputs.push_back({combine_title(e.name), e.document, blank ? std::nullopt : std::optional(e.pages_text)});
    passwords.push_back(e.password);
  }
  auto combined = engine::combine_into_new_document(engine_.clock, inputs, passwords);
  if (!combined) {
    set_status("Couldn't combine files: " + combined.error().describe());
    return;
  }
  const std::size_t count = inputs.size();
  combine_.reset();
  if (auto opened = open_file("Combined.pdf", std::nullopt, std::move(*combined), true); !opened) {
    set_status("Couldn't open the combined file: " + opened.error());
    return;
  }
  set_status("Combined " + std::to_string(count) + " files");
}

void App::add_combine_state(nlohmann::json& report) const {
  nlohmann::json rows = nlohmann::json::array();
  const CombineList& list = combine_.list;
  for (const CombineEntry& e : list.entries()) {
    rows.push_back({{"name", e.name},
                    {"pages", e.page_count},
                    {"page_range", e.pages_text},
                    {"problem", e.problem ? nlohmann::json(*e.problem) : nlohmann::json(nullptr)},
                    {"warnings", e.warnings},
                    {"selected", list.selection().contains(e.id)}});
  }
  nlohmann::json sort = nullptr;
  if (list.sort()) {
    sort = {{"column", combine_column_title(list.sort()->column)}, {"ascending", list.sort()->ascending}};
  }
  const auto blocker = combine_blocker(list);
  // The combine screen and the wizard take the place of the home screen.
  if (combine_shown() || (wizard_.open && !active_tab_)) report["home"] = false;
  add_wizard_state(report);
  report["combine"] = {{"open", combine_.open},
                       {"shown", combine_shown()},
                       {"rows", std::move(rows)},
                       {"sort", std::move(sort)},
                       {"unlock_open", combine_.unlock.has_value()},
                       {"blocker", blocker ? nlohmann::json(*blocker) : nlohmann::json(nullptr)}};
}

}  // namespace quirelet::gui
