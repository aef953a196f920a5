#pragma once
// The accessibility tree as the list of widget entries readers get: a depth-first walk in
// drawing order, the root left out, members named as the control channel names them.
#include <nlohmann/json.hpp>

#include "quirelet/ui/kit/access.hpp"

namespace quirelet::ui::kit {

[[nodiscard]] nlohmann::json widget_entries(const AccessTree& tree);

}  // namespace quirelet::ui::kit
