#pragma once
// What a click on a link whose target is an action comes to: the layer changes the engine takes,
// and the notice for actions the window does not follow.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_tab.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/layer_states.hpp"
#include "quirelet/forms/button_action.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// The notice for a link whose action is none of going to a page, opening an address and
// switching layers: nothing runs, the notice only names the action's type.
[[nodiscard]] std::string unfollowed_link_notice(std::string_view type);

[[nodiscard]] std::vector<engine::LayerStateChange> layer_changes(const render::SetOcgState& action);
[[nodiscard]] std::vector<engine::LayerStateChange> layer_changes(const forms::SetOcgStateAction& action);

// Shows and hides the tab's layers as a link or a button asks; after a change every page is
// drawn again.
void switch_layers(engine::Engine& engine, DocumentTab& tab, std::span<const engine::LayerStateChange> changes,
                   bool preserve_radio_groups);

}  // namespace quirelet::gui
