#pragma once
// The find matches painted over the pages drawn in a frame: every match on them in gold, the
// current one in orange so it stands out from the rest.
#include <imgui.h>

#include <cstdint>

#include "page_view/page_tool.hpp"
#include "panels/panels_area.hpp"

namespace quirelet::gui {

// The page view's marks of found text, shared by every search that paints on the pages.
inline constexpr ImU32 kMatchFill = IM_COL32(255, 215, 0, 90);
inline constexpr ImU32 kCurrentMatchFill = IM_COL32(255, 139, 0, 110);

// Paints the matches of the document's find state on the pages of `frame` and keeps where they
// went in `doc.painted_matches`, for the control channel to report.
void paint_find_matches(const PageToolFrame& frame, PanelDocument& doc);

}  // namespace quirelet::gui
