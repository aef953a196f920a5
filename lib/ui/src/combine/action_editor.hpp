#pragma once
// The user's own actions: the editor's rules for a name, saving an edited action into the list,
// and the stored form in the settings record.
#include <optional>
#include <string>
#include <vector>

#include "combine/action_definition.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

// The action being edited and, for an existing own action, the name it had when editing began.
struct ActionEditor {
  std::optional<std::string> editing_name;
  ActionDefinition action;
};

// The name the edited action would be saved under: trimmed of white space.
[[nodiscard]] std::string trimmed_action_name(const std::string& name);
// True when a built-in action, or another own action, has the name already.
[[nodiscard]] bool action_name_taken(const std::vector<ActionDefinition>& own, const ActionEditor& editor);
[[nodiscard]] bool action_can_be_saved(const std::vector<ActionDefinition>& own, const ActionEditor& editor);
// Stores the edited action (in place of the one it was, or at the end) and answers its name.
std::string save_edited_action(std::vector<ActionDefinition>& own, const ActionEditor& editor);

// The stored form of own actions and back.
[[nodiscard]] std::vector<ui::ActionPreset> saved_actions(const std::vector<ActionDefinition>& own);
[[nodiscard]] std::vector<ActionDefinition> own_actions_from(const std::vector<ui::ActionPreset>& saved);

}  // namespace quirelet::gui
