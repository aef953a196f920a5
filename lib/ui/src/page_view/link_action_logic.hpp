#pragma once
// What a click on a link whose target is an action comes to, apart from carrying it out: the
// link's own annotation found again among the document's links, the layer changes the engine
// takes, and the notices for actions the window does not follow.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_tab.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/layer_states.hpp"
#include "quirelet/forms/button_action.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// The inspection keeps only an action's type; its dictionary is found again through the link
// list of the document: the first link on the same page whose rectangle matches to a hundredth
// of a point and whose action has that type. An index into `links`.
[[nodiscard]] std::optional<std::size_t> find_listed_link(std::span<const annot::LinkInfo> links,
                                                          const render::LinkSummary& link, std::string_view type);

// The notice for an action a link asks for and the window does not carry out. Launching never
// runs: a document must not start programs or hand files to other programs, so the notice only
// names the file. A go-to into another file names that file; every other type is unsupported.
[[nodiscard]] std::string unfollowed_link_notice(std::string_view type, const std::optional<std::string>& file);

[[nodiscard]] std::vector<engine::LayerStateChange> layer_changes(const render::SetOcgState& action);
[[nodiscard]] std::vector<engine::LayerStateChange> layer_changes(const forms::SetOcgStateAction& action);

// Shows and hides the tab's layers as a link or a button asks; after a change every page is
// drawn again.
void switch_layers(engine::Engine& engine, DocumentTab& tab, std::span<const engine::LayerStateChange> changes,
                   bool preserve_radio_groups);

// The action of the link the inspection's record stands for, read as a push button's
// activation action; none for types that have no such reading (launching, other files...).
// `file` receives the /F of such an action, when it names one.
[[nodiscard]] std::optional<forms::ActivationAction> read_link_action(const cos::CosDocument& doc,
                                                                      std::span<const annot::LinkInfo> links,
                                                                      const render::LinkSummary& link,
                                                                      std::string_view type,
                                                                      std::optional<std::string>& file);

}  // namespace quirelet::gui
