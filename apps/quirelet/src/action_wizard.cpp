// The action wizard screen: the actions with their descriptions and steps, and a run of the
// chosen one over files, its progress on the status line.
#include "action_wizard.hpp"

#include <imgui.h>

#include <fstream>
#include <iterator>

#include "app.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

// The built-in actions come first, then the caller's own. As find_action takes the first match, a
// built-in action wins over one of the caller's with the same name.
std::vector<engine::ActionPreset> action_list(const std::vector<engine::ActionPreset>& own) {
  std::vector<engine::ActionPreset> list = engine::builtin_action_presets();
  list.insert(list.end(), own.begin(), own.end());
  return list;
}

std::optional<engine::ActionPreset> find_action(const std::vector<engine::ActionPreset>& list,
                                                const std::string& name) {
  for (const engine::ActionPreset& action : list) {
    if (action.name == name) return action;
  }
  return std::nullopt;
}

// Returns false, with nothing changed, when the command is not one of the wizard's.
bool App::run_wizard_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "actions.wizard") {
    wizard_.open = true;
  } else if (id == "actions.distribution" || id == "actions.optimize_scans") {
    wizard_.open = true;
    // The selection is kept by name, so these texts must equal the names of presets. With a name
    // that matches none, the screen shows no steps and start_action_run returns without doing
    // anything.
    wizard_.selected = id == "actions.distribution" ? "Prepare for Distribution" : "Optimize Scanned Documents";
  } else {
    return false;
  }
  // The wizard is a screen of its own, like the combine screen.
  combine_.active = false;
  // draw_wizard_screen draws nothing while a tab is active, so opening the wizard has to leave the
  // tab.
  active_tab_.reset();
  return true;
}

bool App::draw_wizard_screen(ui::kit::Panels& panels, ui::shell::Context&) {
  // Polled before the visibility check, so a running job still reports and finishes while the
  // wizard is closed or hidden behind a tab.
  poll_action_job();
  if (!wizard_.open || active_tab_ || combine_shown()) return false;
  const auto central = panels.central("action_wizard");
  ui::kit::label(ui_, "Action Wizard");
  const std::vector<engine::ActionPreset> list = action_list({});
  for (const engine::ActionPreset& action : list) {
    if (ui::kit::selectable_label(ui_, wizard_.selected == action.name, action.name).clicked) {
      wizard_.selected = action.name;
    }
  }
  ImGui::Separator();
  if (const auto chosen = find_action(list, wizard_.selected)) {
    ui::kit::label(ui_, chosen->description);
    for (std::size_t i = 0; i < chosen->steps.size(); ++i) {
      const engine::ActionStep& step = chosen->steps[i];
      std::string line = std::to_string(i + 1) + ". " + std::string(engine::action_step_label(step.kind));
      if (engine::action_step_takes_text(step.kind)) line += ": " + step.text;
      ui::kit::label(ui_, line);
    }
  }
  if (wizard_.job) ui::kit::label(ui_, status_);
  // Closing only hides the screen: the job and the selected action stay as they are.
  if (ui::kit::button(ui_, "Close", ui::kit::WidgetOptions{true, "wizard_close"}).clicked) wizard_.open = false;
  return true;
}

void App::start_action_run(const std::vector<std::string>& paths, const std::string& folder) {
  if (wizard_.job) {
    set_status("An action is already running");
    return;
  }
  const auto action = find_action(action_list({}), wizard_.selected);
  if (!action || paths.empty()) return;
  // Every file is read into memory before the job starts. One that cannot be opened stops the
  // whole run, so no action is run on only part of the list.
  std::vector<ActionFile> files;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      set_status("Couldn't read " + display_file_name(path));
      return;
    }
    files.push_back({display_file_name(path),
                     std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  }
  // Shared between the job and the wizard, and read under its mutex in poll_action_job.
  auto progress = std::make_shared<BatchProgress>();
  progress->total = files.size();
  const std::shared_ptr<ui::shell::UiHandle> handle = handle_;
  // The callback holds its own copy of the handle and not `this`, so it does not depend on the App
  // still being there when it is called.
  if (!launch_action_job(*action, std::move(files), folder, progress, [handle] { handle->request_repaint(); })) {
    set_status("Couldn't start the action");
    return;
  }
  // Set only after a successful launch, since a job left here would make later runs be refused as
  // already running.
  wizard_.job = std::move(progress);
  poll_action_job();
}

void App::poll_action_job() {
  if (!wizard_.job) return;
  std::optional<std::string> result;
  std::size_t current = 0;
  std::size_t total = 0;
  {
    // Copies what is needed and lets go of the lock before going on. The reset below may destroy
    // the progress object, which must not happen while its mutex is held.
    const std::lock_guard lock(wizard_.job->mutex);
    result = std::exchange(wizard_.job->result, std::nullopt);
    current = wizard_.job->current;
    total = wizard_.job->total;
  }
  if (result) {
    wizard_.job.reset();
    set_status(*result);
    return;
  }
  // current counts from 0, so with three files 0 shows as "file 1 of 3". The minimum keeps it at
  // "3 of 3" when current has reached 3 but no result has been picked up yet.
  set_status("Running the action on file " + std::to_string(std::min(current + 1, total)) + " of " +
             std::to_string(total) + "\u2026");
  // Asks for another frame in 0.2 seconds, so the progress text moves on even when there is no
  // input.
  handle_->request_repaint_after(0.2);
}

void App::add_wizard_state(nlohmann::json& report) const {
  report["action_wizard"] = {{"open", wizard_.open}, {"selected", wizard_.selected}, {"running", wizard_.job != nullptr}};
}

}  // namespace quirelet::gui
