/*
 * Brings layer changes from two kinds of action, the renderer's and the forms', into the one list
 * the engine takes, and words the notice for an action that is not followed. switch_layers then
 * applies such a list to a tab's document.
 */
#include "page_view/link_action_logic.hpp"

#include <variant>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The engine's codes: 0 shows, 1 hides, 2 turns over.
template <class Operation>
std::uint8_t engine_action(Operation operation) {
  // Serves both action types, whose enums each have On and Off; any other value becomes 2.
  return operation == Operation::On ? 0 : operation == Operation::Off ? 1 : 2;
}

}  // namespace

std::string unfollowed_link_notice(std::string_view type) {
  // The type is the document's own word and is filled in after translating.
  return ui::fill_placeholders(ui::tr("{s} actions run in the JavaScript engine (M6)"), {{"s", std::string(type)}});
}

std::vector<engine::LayerStateChange> layer_changes(const render::SetOcgState& action) {
  std::vector<engine::LayerStateChange> out;
  out.reserve(action.changes.size());
  for (const render::OcgStateChange& change : action.changes) {
    out.push_back({engine_action(change.operation), change.id});
  }
  return out;
}

std::vector<engine::LayerStateChange> layer_changes(const forms::SetOcgStateAction& action) {
  std::vector<engine::LayerStateChange> out;
  out.reserve(action.changes.size());
  for (const forms::OcgStateChange& change : action.changes) {
    // A forms action names its group by object number and generation, which together make the
    // engine's id.
    out.push_back({engine_action(change.state), {change.group.number, change.group.generation}});
  }
  return out;
}

void switch_layers(engine::Engine& engine, DocumentTab& tab, std::span<const engine::LayerStateChange> changes,
                   bool preserve_radio_groups) {
  // Page images are dropped only when the engine returns true; otherwise they stay in use.
  if (engine.apply_layer_states(tab.document_id, changes, preserve_radio_groups)) tab.view.invalidate_page_images();
}

}  // namespace quirelet::gui
