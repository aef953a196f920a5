// The action wizard screen: the actions with their descriptions and steps, and a run of the
// chosen one over files, its progress on the status line.
#include "combine/action_wizard.hpp"

#include <imgui.h>

#include "combine/combine_area.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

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

bool CombineArea::run_wizard_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "actions.wizard") {
    wizard_.open = true;
  } else if (id == "actions.distribution" || id == "actions.optimize_scans") {
    wizard_.open = true;
    wizard_.selected = id == "actions.distribution" ? "Prepare for Distribution" : "Optimize Scanned Documents";
  } else {
    return false;
  }
  wizard_.editor.reset();
  // The wizard is a screen of its own, like the combine screen.
  screen_.active = false;
  app_.clear_active_tab();
  return true;
}

namespace {

void draw_editor(ui::kit::Ui& ui, ActionWizard& wizard) {
  ActionEditor& editor = *wizard.editor;
  ui::kit::label(ui, editor.editing_name ? "Edit Action" : "New Action");
  ui::kit::TextFieldOptions field;
  field.width = 320;
  ui::kit::label(ui, "Action name:");
  ImGui::SameLine(120);
  (void)ui::kit::text_field(ui, "Action name", editor.action.name, field);
  ui::kit::label(ui, "Description:");
  ImGui::SameLine(120);
  (void)ui::kit::text_field(ui, "Description", editor.action.description, field);
  ui::kit::label(ui, "Steps");
  std::optional<std::size_t> removal;
  if (editor.action.steps.empty()) ui::kit::label(ui, "Add the steps this action runs, in order.");
  for (std::size_t i = 0; i < editor.action.steps.size(); ++i) {
    const ui::kit::IdGuard id(static_cast<int>(i));
    engine::ActionStep& step = editor.action.steps[i];
    ui::kit::label(ui, std::to_string(i + 1) + ". " + std::string(engine::action_step_label(step.kind)));
    if (engine::action_step_takes_text(step.kind)) {
      ImGui::SameLine(220);
      ui::kit::TextFieldOptions text;
      text.width = 220;
      (void)ui::kit::text_field(ui, "Text of step " + std::to_string(i + 1), step.text, text);
    }
    ImGui::SameLine(460);
    if (ui::kit::button(ui, "Remove", ui::kit::WidgetOptions{true, "remove_step"}).clicked) removal = i;
  }
  if (removal) editor.action.steps.erase(editor.action.steps.begin() + static_cast<std::ptrdiff_t>(*removal));
  const std::vector<engine::ActionStep> catalogue = action_step_catalogue();
  std::vector<std::string> labels;
  for (const engine::ActionStep& step : catalogue) labels.emplace_back(engine::action_step_label(step.kind));
  wizard.add_step_choice = std::min(wizard.add_step_choice, catalogue.size() - 1);
  ImGui::SetNextItemWidth(240);
  (void)ui::kit::combo_box(ui, "Step to add", wizard.add_step_choice, labels);
  ImGui::SameLine();
  if (ui::kit::button(ui, "Add Step").clicked) editor.action.steps.push_back(catalogue[wizard.add_step_choice]);
  if (action_name_taken(wizard.own, editor)) {
    const ui::kit::StyleColorGuard red(ImGuiCol_Text, IM_COL32(215, 55, 63, 255));
    ui::kit::label(ui, "An action with this name already exists.");
  }
  const bool can_save = action_can_be_saved(wizard.own, editor);
  if (ui::kit::button(ui, "Save", ui::kit::WidgetOptions{can_save, "save_action"}).clicked && can_save) {
    wizard.selected = save_edited_action(wizard.own, editor);
    wizard.editor.reset();
    return;
  }
  ImGui::SameLine();
  if (ui::kit::button(ui, "Cancel", ui::kit::WidgetOptions{true, "cancel_action"}).clicked) wizard.editor.reset();
}

}  // namespace

bool CombineArea::draw_wizard_screen(ui::kit::Panels& panels) {
  poll_action_job();
  if (!wizard_.open || app_.active_tab() != nullptr || shown()) return false;
  const auto central = panels.central("action_wizard");
  if (wizard_.editor) {
    draw_editor(app_.ui(), wizard_);
    return true;
  }
  ui::kit::label(app_.ui(), "Action Wizard");
  const std::vector<engine::ActionPreset> list = action_list(wizard_.own);
  if (!find_action(list, wizard_.selected) && !list.empty()) wizard_.selected = list.front().name;
  for (const engine::ActionPreset& action : list) {
    if (ui::kit::selectable_label(app_.ui(), wizard_.selected == action.name, action.name).clicked) {
      wizard_.selected = action.name;
    }
  }
  ImGui::Separator();
  if (const auto chosen = find_action(list, wizard_.selected)) {
    ui::kit::label(app_.ui(), chosen->description);
    ui::kit::label(app_.ui(), "Steps");
    for (std::size_t i = 0; i < chosen->steps.size(); ++i) {
      const engine::ActionStep& step = chosen->steps[i];
      std::string line = std::to_string(i + 1) + ". " + std::string(engine::action_step_label(step.kind));
      if (engine::action_step_takes_text(step.kind) && !step.text.empty()) line += ": " + step.text;
      ui::kit::label(app_.ui(), line);
    }
  }
  if (wizard_.job) ui::kit::label(app_.ui(), app_.status());
  if (ui::kit::button(app_.ui(), "New Action\u2026").clicked) wizard_.editor = ActionEditor{};
  const auto own = std::ranges::find(wizard_.own, wizard_.selected, &engine::ActionPreset::name);
  // Built-in actions are chosen first by name, so an own action shadowed by one is not editable.
  const bool own_selected = own != wizard_.own.end() && find_action(list, wizard_.selected)->built_in == false;
  if (own_selected) {
    ImGui::SameLine();
    if (ui::kit::button(app_.ui(), "Edit\u2026").clicked) wizard_.editor = ActionEditor{own->name, *own};
    ImGui::SameLine();
    if (ui::kit::button(app_.ui(), "Delete").clicked) {
      wizard_.own.erase(own);
      wizard_.selected.clear();
    }
  }
  ImGui::SameLine();
  if (ui::kit::button(app_.ui(), "Close", ui::kit::WidgetOptions{true, "wizard_close"}).clicked) wizard_.open = false;
  return true;
}

void CombineArea::start_action_run(const std::vector<std::string>& paths, const std::string& folder) {
  if (wizard_.job) {
    app_.set_status("An action is already running");
    return;
  }
  const auto action = find_action(action_list(wizard_.own), wizard_.selected);
  if (!action || paths.empty()) return;
  std::vector<ActionFile> files;
  for (const std::string& path : paths) {
    auto bytes = read_file_bytes(path);
    if (!bytes) {
      app_.set_status("Couldn't read " + display_file_name(path));
      return;
    }
    files.push_back({display_file_name(path), std::move(*bytes)});
  }
  auto progress = std::make_shared<BatchProgress>();
  progress->total = files.size();
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  if (!launch_action_job(*action, std::move(files), folder, progress, [handle] { handle->request_repaint(); })) {
    app_.set_status("Couldn't start the action");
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
  app_.set_status("Running the action on file " + std::to_string(std::min(current + 1, total)) + " of " +
                  std::to_string(total) + "\u2026");
  app_.ui_handle()->request_repaint_after(0.2);
}

void CombineArea::add_wizard_state(nlohmann::json& report) const {
  nlohmann::json own = nlohmann::json::array();
  for (const engine::ActionPreset& action : wizard_.own) {
    nlohmann::json steps = nlohmann::json::array();
    for (const engine::ActionStep& step : action.steps) {
      steps.push_back({std::string(engine::action_step_id(step.kind)), step.text});
    }
    own.push_back({{"name", action.name}, {"description", action.description}, {"steps", std::move(steps)}});
  }
  report["action_wizard"] = {{"open", wizard_.open},
                             {"selected", wizard_.selected},
                             {"running", wizard_.job != nullptr},
                             {"editor_open", wizard_.editor.has_value()},
                             {"own_actions", std::move(own)}};
}

}  // namespace quirelet::gui
