// Layer visibility changes of the window's view; radio-button groups hide the other members of
// every group the shown layer belongs to.
#include "quirelet/engine/layer_states.hpp"

#include <algorithm>
#include <vector>

#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

// Looks through every group, since a layer can sit in several: with groups {1, 2} and {2, 3},
// showing 2 hides both 1 and 3. A group without the shown layer is left alone.
void hide_group_mates(std::vector<render::LayerState>& layers, const std::vector<std::vector<render::ObjectId>>& groups,
                      render::ObjectId shown) {
  for (const std::vector<render::ObjectId>& group : groups) {
    if (std::ranges::find(group, shown) == group.end()) continue;
    for (render::LayerState& layer : layers) {
      if (layer.id != shown && std::ranges::find(group, layer.id) != group.end()) layer.visible = false;
    }
  }
}

}  // namespace

// Changes apply in order, so a toggle sees what earlier changes in the same call did. The result
// is false both for an unknown document and when no layer ends up different.
bool Engine::apply_layer_states(std::uint64_t document_id, std::span<const LayerStateChange> changes,
                                bool preserve_radio_groups) {
  DocumentSession* session = find(document_id);
  if (session == nullptr) return false;
  std::vector<render::LayerState>& layers = session->inspection.layers;
  std::vector<bool> before;
  for (const render::LayerState& layer : layers) before.push_back(layer.visible);
  for (const LayerStateChange& change : changes) {
    const auto layer = std::ranges::find(layers, change.layer, &render::LayerState::id);
    if (layer == layers.end()) continue;
    // Action 0 shows, 1 hides, and other values toggle.
    const bool shown = change.action == 0 || (change.action != 1 && !layer->visible);
    layer->visible = shown;
    if (shown && preserve_radio_groups) hide_group_mates(layers, session->inspection.rb_groups, change.layer);
  }
  // Only the end state counts: a layer hidden and shown again in one call doesn't restart the
  // render service. The indexes still match because layers are never added or removed here.
  bool changed = false;
  for (std::size_t i = 0; i < layers.size(); ++i) changed = changed || layers[i].visible != before[i];
  if (changed) restart_render_service(*session);
  return changed;
}

}  // namespace quirelet::engine
