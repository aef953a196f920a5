#pragma once
// The action wizard's records. An action and its steps are the engine's records, which also runs
// them; the wizard names them as it shows them.
#include <vector>

#include "quirelet/engine/action_steps.hpp"

namespace quirelet::gui {

// A named list of steps the wizard runs over files: one of the five built-in actions or one of
// the user's own.
using ActionDefinition = engine::ActionPreset;

// What the editor's Add Step box offers: one step of each kind, every text empty, the header step
// before the footer step.
[[nodiscard]] inline std::vector<engine::ActionStep> action_step_catalogue() {
  return engine::default_action_steps();
}

}  // namespace quirelet::gui
