#pragma once
// The action wizard's state: the chosen action, the user's own actions, the editor while it is
// open, and the run in progress, if any. The dialog host shows the wizard as a modal dialog.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combine/action_editor.hpp"
#include "combine/action_job.hpp"

namespace quirelet::gui {

struct ActionWizard {
  std::string selected_action = "Prepare for Distribution";  // empty: none
  std::shared_ptr<BatchProgress> job;
  // The user's own actions, in the order they were made; the settings keep them.
  std::vector<ActionDefinition> own_actions;
  // The open editor page; none while the list page shows.
  std::optional<ActionEditor> action_editor;
  // The step the Add Step box shows, by its place in the step catalogue.
  std::size_t add_step_choice = 0;
};

// The built-in actions followed by the user's own.
[[nodiscard]] std::vector<ActionDefinition> action_list(const std::vector<ActionDefinition>& own);
// The first action of the list with that name.
[[nodiscard]] std::optional<ActionDefinition> find_action(const std::vector<ActionDefinition>& list,
                                                          const std::string& name);
// The details pane's line for a step: "2. Add watermark: COPY" (the text only when it has one).
[[nodiscard]] std::string action_step_line(std::size_t index, const engine::ActionStep& step);

}  // namespace quirelet::gui
