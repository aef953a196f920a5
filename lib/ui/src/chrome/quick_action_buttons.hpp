#pragma once
// The print, save and document-properties buttons of the workspace bar, just before the
// launcher of the command palette.
#include "app/area_context.hpp"

namespace quirelet::gui {

// Draws the three buttons right to left from the cursor (each next one left of the one before)
// and acts on a click in the same frame. Greyed out and deaf to clicks without a document tab.
void quick_action_buttons(AreaContext& app, bool document_tab_active);

}  // namespace quirelet::gui
