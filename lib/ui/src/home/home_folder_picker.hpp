#pragma once
// The folder dialog for pinning. It is the application's one file dialog, so it never opens
// while another (Open, Save as …) is up; the folder chosen is pinned on the frame its answer
// arrives, and a cancelled dialog does nothing.
#include "app/area_context.hpp"

namespace quirelet::gui {

void pick_folder_to_pin(AreaContext& context);

}  // namespace quirelet::gui
