// The action wizard's editor page: the name and description of the action being made or
// changed, its steps with their texts, the row that adds a step, and Save and Cancel.
#include <imgui.h>

#include <span>
#include <string>
#include <vector>

#include "combine/combine_area.hpp"
#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {
namespace {

constexpr float kFieldWidth = 320;
constexpr float kStepTextX = 230;
constexpr float kStepTextWidth = 220;

// The name and description rows of the edited action, in the grid "action-edit".
void action_fields_grid(ui::kit::Ui& ui, ActionDefinition& action) {
  ui::kit::TextFieldOptions field;
  field.width = kFieldWidth;
  struct Row {
    std::string_view label;
    std::string_view field;
    std::string* text;
  };
  const Row rows[] = {{"Action name:", "Action name", &action.name},
                      {"Description:", "Description", &action.description}};
  // The label column is as wide as its longer label in the language shown.
  ui::kit::LabelGridStyle style;
  style.row_gap = 8;
  ui::kit::LabelGrid grid(ui, "action-edit", style);
  if (!grid.open()) return;
  for (const Row& row : rows) {
    grid.label(ui::tr(row.label));
    (void)ui::kit::text_field(ui, row.field, *row.text, field);
  }
}

// "Remove" at the row's right end `right`; a click asks for the row's step to go.
void remove_step_button(ui::kit::Ui& ui, float right, std::size_t index, std::optional<std::size_t>& removal) {
  const std::string_view remove = ui::tr("Remove");
  const ImGuiStyle& style = ImGui::GetStyle();
  // Placed by the cursor's own measure: a line offset would count the frame's indent twice.
  ImGui::SameLine();
  ImGui::SetCursorPosX(right - ImGui::CalcTextSize(remove.data(), remove.data() + remove.size()).x -
                       2 * style.FramePadding.x);
  if (ui::kit::button(ui, remove, ui::kit::WidgetOptions{true, "remove_step"}).clicked) removal = index;
}

// The right end of a step's row over the list's full width `inner_width`, measured from the row's
// start, not the window: the modal grows to fit what it holds.
float step_row_layout(float inner_width) {
  return ImGui::GetCursorPosX() + inner_width;
}

// One step: its number and label, the text field of a kind that takes one, and Remove.
void step_row(ui::kit::Ui& ui, engine::ActionStep& step, std::size_t index, float right,
              std::optional<std::size_t>& removal) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, std::to_string(index + 1) + ". " + std::string(ui::tr(engine::action_step_label(step.kind))));
  if (engine::action_step_takes_text(step.kind)) {
    ImGui::SameLine(kStepTextX);
    ui::kit::TextFieldOptions text;
    text.width = kStepTextWidth;
    (void)ui::kit::text_field(ui, ui::fill_placeholders(ui::tr("Text of step {n}"), {{"n", std::to_string(index + 1)}}),
                              step.text, text);
  }
  remove_step_button(ui, right, index, removal);
}

// One row per step, `inner_width` wide; a Remove click takes its step out once the whole list is
// drawn.
void step_list(ui::kit::Ui& ui, std::vector<engine::ActionStep>& steps, const ui::Palette& palette, float inner_width) {
  if (steps.empty()) {
    const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui, ui::tr("Add the steps this action runs, in order."));
  }
  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Each row under an identity of its own, so that its text field keeps its state.
    const ui::kit::IdGuard id(static_cast<int>(i));
    step_row(ui, steps[i], i, step_row_layout(inner_width), removal);
  }
  if (removal) steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(*removal));
}

// The items of the Add Step box: each catalogue entry's translated label, in catalogue order.
std::vector<std::string> add_step_menu(std::span<const engine::ActionStep> catalogue) {
  std::vector<std::string> labels;
  for (const engine::ActionStep& step : catalogue) labels.emplace_back(ui::tr(engine::action_step_label(step.kind)));
  return labels;
}

// The box of the step to add and "Add Step", which appends a copy of it.
void add_step_row(ui::kit::Ui& ui, std::vector<engine::ActionStep>& steps, std::size_t& choice) {
  const std::vector<engine::ActionStep> catalogue = action_step_catalogue();
  const std::vector<std::string> labels = add_step_menu(catalogue);
  choice = std::min(choice, catalogue.size() - 1);
  // The box's name is for the accessibility tree only; the row shows the box and its button.
  std::size_t picked = choice;
  if (ui::kit::choice_box(ui, ui::tr("Step to add"), labels[choice], labels, choice, picked, 240).changed)
    choice = picked;
  ImGui::SameLine();
  if (ui::kit::button(ui, ui::tr("Add Step")).clicked) steps.push_back(catalogue[choice]);
}

}  // namespace

void CombineArea::draw_wizard_editor(const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  ActionEditor& editor = *wizard_.action_editor;
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui, ui::tr(editor.editing_name ? "Edit Action" : "New Action"));
  }
  ui::kit::space_between(8);
  action_fields_grid(ui, editor.action);
  ImGui::Dummy(ImVec2(0, 6));
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 13);
    ui::kit::label(ui, ui::tr("Steps"));
  }
  {
    ui::kit::FrameStyle frame;
    frame.fill = ui::kit::to_color(palette.hover);
    frame.radius = 6;
    frame.inner_margin = 8;
    const ui::kit::FrameScope panel(ui, frame);
    ImGui::Dummy(ImVec2(width - 2 * frame.inner_margin, 0));
    step_list(ui, editor.action.steps, palette, width - 2 * frame.inner_margin);
  }
  add_step_row(ui, editor.action.steps, wizard_.add_step_choice);
  ui::kit::space_between(10);
  if (action_name_taken(wizard_.own_actions, editor)) {
    const ui::kit::StyleColorGuard red(ImGuiCol_Text, IM_COL32(215, 55, 63, 255));
    ui::kit::label(ui, ui::tr("An action with this name already exists."));
  }
  const bool can_save = action_can_be_saved(wizard_.own_actions, editor);
  const ui::kit::RowButton buttons[] = {{ui::tr("Save"), true, can_save}, {ui::tr("Cancel")}};
  const int clicked = ui::kit::button_row(ui, buttons, width, palette);
  if (clicked == 0 && can_save) {
    wizard_.selected_action = save_edited_action(wizard_.own_actions, editor);
    wizard_.action_editor.reset();
  } else if (clicked == 1) {
    wizard_.action_editor.reset();
  }
}

}  // namespace quirelet::gui
