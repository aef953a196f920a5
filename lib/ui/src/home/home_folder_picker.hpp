#pragma once
// The folder dialog for pinning. It is the application's one file dialog, so it never opens
// while another (Open, Save as …) is up; the folder chosen is pinned on the frame its answer
// arrives, and a cancelled dialog does nothing.
#include <string_view>

#include "app/area_context.hpp"
#include "home/home_state.hpp"

namespace quirelet::gui {

void pick_folder_to_pin(AreaContext& context, HomeState& home);

// Pins the folder `text` names to Home and says so, or why not, on the status line; true when
// it is pinned now.
bool pin_folder(AreaContext& context, HomeState& home, std::string_view text);

}  // namespace quirelet::gui
