/*
 * Decides whether an edited action may be saved, puts it into the list of own actions, and
 * converts that list to and from its settings form. Names are compared and stored trimmed, so the
 * check and the save agree on what a name is. Saving does not repeat the checks: call
 * action_can_be_saved first.
 */
#include "combine/action_editor.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {

std::string trimmed_action_name(const std::string& name) {
  return std::string(base::trim_unicode_white_space(name));
}

bool action_name_taken(const std::vector<ActionDefinition>& own, const ActionEditor& editor) {
  const std::string name = trimmed_action_name(editor.action.name);
  for (const ActionDefinition& built_in : engine::builtin_action_presets()) {
    if (built_in.name == name) return true;
  }
  // An action may keep its own name: editing "Stamp" and typing " Stamp " is no clash.
  if (editor.editing_name && *editor.editing_name == name) return false;
  return std::ranges::any_of(own, [&](const ActionDefinition& a) { return a.name == name; });
}

bool action_can_be_saved(const std::vector<ActionDefinition>& own, const ActionEditor& editor) {
  return !trimmed_action_name(editor.action.name).empty() && !editor.action.steps.empty() &&
         !action_name_taken(own, editor);
}

std::string save_edited_action(std::vector<ActionDefinition>& own, const ActionEditor& editor) {
  ActionDefinition stored = editor.action;
  stored.name = trimmed_action_name(editor.action.name);
  // A copy of a built-in action would otherwise carry its flag into the own list.
  stored.built_in = false;
  // Searched by the name from before the edit, so a renamed action keeps its place. A new action,
  // or one no longer in the list, is appended.
  const auto previous =
      editor.editing_name ? std::ranges::find(own, *editor.editing_name, &ActionDefinition::name) : own.end();
  if (previous != own.end()) {
    *previous = stored;
  } else {
    own.push_back(stored);
  }
  return stored.name;
}

std::vector<ui::ActionPreset> saved_actions(const std::vector<ActionDefinition>& own) {
  std::vector<ui::ActionPreset> out;
  for (const ActionDefinition& action : own) {
    ui::ActionPreset saved{action.name, action.description, {}, false};
    for (const engine::ActionStep& step : action.steps) {
      saved.steps.push_back({step.kind, engine::action_step_takes_text(step.kind) ? step.text : std::string()});
    }
    out.push_back(std::move(saved));
  }
  return out;
}

std::vector<ActionDefinition> own_actions_from(const std::vector<ui::ActionPreset>& saved) {
  std::vector<ActionDefinition> out;
  for (const ui::ActionPreset& action : saved) {
    ActionDefinition own{action.name, action.description, {}, false};
    for (const ui::ActionStep& step : action.steps) {
      // Text on a kind that takes none is dropped on loading as well as on saving.
      own.steps.push_back({step.kind, engine::action_step_takes_text(step.kind) ? step.text : std::string()});
    }
    out.push_back(std::move(own));
  }
  return out;
}

}  // namespace quirelet::gui
