// The action wizard's list page, drawn inside the dialog host's modal frame: the actions, the
// details and steps of the chosen one, and the buttons that make, change, delete and start
// actions.
#include "combine/action_wizard.hpp"

#include <imgui.h>

#include <algorithm>

#include "combine/combine_area.hpp"
#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {

std::vector<ActionDefinition> action_list(const std::vector<ActionDefinition>& own) {
  std::vector<ActionDefinition> list = engine::builtin_action_presets();
  list.insert(list.end(), own.begin(), own.end());
  return list;
}

std::optional<ActionDefinition> find_action(const std::vector<ActionDefinition>& list, const std::string& name) {
  for (const ActionDefinition& action : list) {
    if (action.name == name) return action;
  }
  return std::nullopt;
}

std::string action_step_line(std::size_t index, const engine::ActionStep& step) {
  std::string line = std::to_string(index + 1) + ". " + std::string(ui::tr(engine::action_step_label(step.kind)));
  if (engine::action_step_takes_text(step.kind) && !step.text.empty()) line += ": " + step.text;
  return line;
}

bool CombineArea::run_wizard_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "actions.distribution") {
    wizard_.selected_action = "Prepare for Distribution";
  } else if (id == "actions.optimize_scans") {
    wizard_.selected_action = "Optimize Scanned Documents";
  } else if (id != "actions.wizard") {
    return false;
  }
  // The wizard always opens on its list page.
  wizard_.action_editor.reset();
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::ActionWizard));
  return true;
}

namespace {

constexpr float kListWidth = 220;
constexpr float kListHeight = 260;

// Built-in actions are shown in the interface's language; the user's own as they were typed.
std::string_view shown_text(const ActionDefinition& action, const std::string& text) {
  return action.built_in ? ui::tr(text) : std::string_view(text);
}

// The selected action's name, description and steps; nothing without a selection that names an
// action of the list.
void action_details(ui::kit::Ui& ui, const std::vector<ActionDefinition>& list, const std::string& selection,
                    const ui::Palette& palette) {
  if (selection.empty()) return;
  const std::optional<ActionDefinition> chosen = find_action(list, selection);
  if (!chosen) return;
  const ActionDefinition& action = *chosen;
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 15);
    ui::kit::label(ui, shown_text(action, action.name));
  }
  if (!action.description.empty()) muted_text(ui, shown_text(action, action.description), palette);
  ui::kit::space_between(6);
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 13);
    ui::kit::label(ui, ui::tr("Steps"));
  }
  for (std::size_t i = 0; i < action.steps.size(); ++i) ui::kit::label(ui, action_step_line(i, action.steps[i]));
}

}  // namespace

void CombineArea::draw_wizard_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (wizard_.action_editor) {
    draw_wizard_editor(palette, width);
    return;
  }
  ui::kit::Ui& ui = app_.ui();
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui, ui::tr("Action Wizard"));
  }
  ui::kit::space_between(8);
  const std::vector<ActionDefinition> list = action_list(wizard_.own_actions);
  if (!find_action(list, wizard_.selected_action))
    wizard_.selected_action = list.empty() ? std::string() : list.front().name;
  {
    const ui::kit::GroupGuard column;
    ui::kit::FrameStyle frame;
    frame.fill = ui::kit::to_color(palette.hover);
    frame.radius = 6;
    frame.inner_margin = 6;
    const ui::kit::FrameScope panel(ui, frame);
    const ui::kit::ChildGuard rows("action_list", ImVec2(kListWidth - 12, kListHeight), false, 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ui::kit::IdGuard id(static_cast<int>(i));
      const ActionDefinition& action = list[i];
      if (ui::kit::selectable_label(ui, wizard_.selected_action == action.name, shown_text(action, action.name))
              .clicked) {
        wizard_.selected_action = action.name;
      }
    }
  }
  ImGui::SameLine(0, 12);
  {
    const ui::kit::GroupGuard details;
    action_details(ui, list, wizard_.selected_action, palette);
  }
  ui::kit::space_before_end_row(10);
  action_wizard_buttons(outcome, palette, width);
}

void CombineArea::action_wizard_buttons(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const float left = ImGui::GetCursorPosX();
  const float y = ImGui::GetCursorPosY();
  if (ui::kit::button(ui, ui::tr("New Action\u2026")).clicked) wizard_.action_editor = ActionEditor{};
  // The first own action of that name; one shadowed by a built-in action of the same name is
  // still the one Edit and Delete act on.
  const auto own = std::ranges::find(wizard_.own_actions, wizard_.selected_action, &ActionDefinition::name);
  if (own != wizard_.own_actions.end()) {
    ImGui::SameLine();
    if (ui::kit::button(ui, ui::tr("Edit\u2026")).clicked) wizard_.action_editor = ActionEditor{own->name, *own};
    ImGui::SameLine();
    if (ui::kit::button(ui, ui::tr("Delete")).clicked) {
      wizard_.own_actions.erase(own);
      wizard_.selected_action.clear();
    }
  }
  ImGui::SetCursorPos(ImVec2(left, y));
  action_run_buttons(outcome, palette, width);
}

// Start and Close, right to left from the row's right end: both close the wizard; Start then asks
// for the files to run the selected action on.
void CombineArea::action_run_buttons(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const ui::UiLanguage& language = ui::current_language();
  const ui::kit::RowButton buttons[] = {{ui::tr_ctx(language, "action wizard", "Start"), true}, {ui::tr("Close")}};
  const int clicked = ui::kit::button_row(app_.ui(), buttons, width, palette);
  if (clicked == 0) {
    outcome.close = true;
    start_selected_action();
  } else if (clicked == 1) {
    outcome.close = true;
  }
}

void CombineArea::add_wizard_state(nlohmann::json& report) const {
  nlohmann::json own = nlohmann::json::array();
  for (const ActionDefinition& action : wizard_.own_actions) {
    nlohmann::json steps = nlohmann::json::array();
    for (const engine::ActionStep& step : action.steps) {
      steps.push_back({std::string(engine::action_step_id(step.kind)), step.text});
    }
    own.push_back({{"name", action.name}, {"description", action.description}, {"steps", std::move(steps)}});
  }
  report["action_wizard"] = {{"open", app_.dialog_is_open(ModalDialog::Kind::ActionWizard)},
                             {"selected", wizard_.selected_action},
                             {"running", wizard_.job != nullptr},
                             {"editor_open", wizard_.action_editor.has_value()},
                             {"own_actions", std::move(own)}};
}

}  // namespace quirelet::gui
