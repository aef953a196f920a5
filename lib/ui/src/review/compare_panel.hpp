#pragma once
// The Compare side panel: the actions on the comparison's results and one card per change, each
// a strip in the colour of its kind beside the change's two lines.
#include "panels/panels_draw.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "review/compare_rules.hpp"

namespace quirelet::gui {

// The results of the comparison whose new document the panel's tab shows, else a hint; a click
// leaves its action in `area`.
void draw_compare_panel(PanelFrame& frame, CompareState& area);

// One card: the 4 × 34-point strip and, beside it, the change's kind and page over its text;
// the response of the text, which selects the change.
ui::kit::Response difference_card(PanelFrame& frame, const compare::TextChange& change, std::size_t index,
                                  bool selected);

}  // namespace quirelet::gui
