// Starting a run of an action: Start asks for the PDF files, then for the folder that takes the
// results, and the job runs on a thread of its own while the status line shows its progress.
#include "app/picked_files.hpp"
#include "combine/combine_area.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The answer of the files dialog: it keeps its own copy of the action that was chosen at Start,
// so later changes to the own actions do not reach the run.
auto action_files_chosen(CombineArea& area, ActionDefinition action) {
  return [&area, action = std::move(action)](App&, const std::vector<std::string>& paths) {
    area.run_action_on_picked_files(action, paths);
  };
}

}  // namespace

void CombineArea::start_selected_action() {
  if (wizard_.selected_action.empty()) return;
  // The run keeps this copy: later changes to the own actions do not reach it.
  auto action = find_action(action_list(wizard_.own_actions), wizard_.selected_action);
  if (!action) return;
  platform::FileDialogSpec request;
  // The file dialog names the action as it is stored, also a built-in one.
  request.title = ui::fill_placeholders(ui::tr("Files for {name}"), {{"name", action->name}});
  request.filters = {{"PDF", {"pdf"}}};
  (void)app_.request_file_dialog(platform::FileDialogKind::OpenFiles, std::move(request), {},
                                 action_files_chosen(*this, std::move(*action)));
}

std::optional<std::vector<ActionFile>> CombineArea::read_action_files(const std::vector<std::string>& paths) {
  std::vector<ActionFile> files;
  for (const std::string& path : paths) {
    auto bytes = read_file_bytes(path);
    if (!bytes) {
      app_.set_status(ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"),
                                            {{"name", picked_file_name(path)}, {"e", bytes.error()}}));
      return std::nullopt;
    }
    files.push_back({picked_file_name(path), std::move(*bytes)});
  }
  return files;
}

// Reads the picked files for the run; the first unreadable file drops the run before it starts.
void CombineArea::run_action_on_picked_files(const ActionDefinition& action, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (auto files = read_action_files(paths)) start_action_run(action, std::move(*files));
}

void CombineArea::start_action_run(const ActionDefinition& action, std::vector<ActionFile> files) {
  if (wizard_.job) {
    app_.set_status(std::string(ui::tr("An action is already running")));
    return;
  }
  // Automation's preset path is the results folder: nothing is asked.
  if (const std::optional<std::string>& preset = app_.preset_path()) {
    launch_run(action, std::move(files), *preset);
    return;
  }
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Choose a folder for the results"));
  (void)app_.request_file_dialog(
      platform::FileDialogKind::ChooseFolder, std::move(request), {},
      [this, action, files = std::move(files)](App&, std::vector<std::string> folders) mutable {
        action_folder_chosen(action, std::move(files), folders);
      });
}

void CombineArea::action_folder_chosen(const ActionDefinition& action, std::vector<ActionFile> files,
                                       const std::vector<std::string>& chosen) {
  if (!chosen.empty()) launch_run(action, std::move(files), chosen.front());
}

void CombineArea::run_action_with_answers(const std::vector<std::string>& paths, const std::string& folder) {
  const auto action = find_action(action_list(wizard_.own_actions), wizard_.selected_action);
  if (!action || paths.empty()) return;
  auto files = read_action_files(paths);
  if (files) launch_run(*action, std::move(*files), folder);
}

void CombineArea::launch_run(const ActionDefinition& action, std::vector<ActionFile> files, const std::string& folder) {
  if (wizard_.job) {
    app_.set_status(std::string(ui::tr("An action is already running")));
    return;
  }
  auto progress = std::make_shared<BatchProgress>();
  progress->total = files.size();
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  BatchJob job{std::move(files), action, folder, &ui::current_language(), progress};
  if (!launch_action_job(std::move(job), [handle] { handle->request_repaint(); })) {
    app_.set_status(std::string(ui::tr("Couldn't start the action")));
    return;
  }
  wizard_.job = std::move(progress);
  poll_action_job();
}

void CombineArea::poll_action_job() {
  if (!wizard_.job) return;
  std::optional<std::string> result;
  std::size_t current = 0;
  std::size_t total = 0;
  {
    const std::lock_guard lock(wizard_.job->mutex);
    result = std::exchange(wizard_.job->result, std::nullopt);
    current = wizard_.job->current;
    total = wizard_.job->total;
  }
  if (result) {
    wizard_.job.reset();
    app_.set_status(*result);
    return;
  }
  const std::size_t shown_total = std::max<std::size_t>(total, 1);
  std::string text = ui::fill_placeholders(
      ui::tr("Running action\u2026 file {d} of {t}"),
      {{"d", std::to_string(std::min(current + 1, shown_total))}, {"t", std::to_string(shown_total)}});
  // The same text again keeps the notice's clock running.
  if (app_.status() != text) app_.set_status(std::move(text));
  app_.ui_handle()->request_repaint_after(0.2);
}

}  // namespace quirelet::gui
