/*
 * Rebuilds the painted list on each call by filling a rectangle for every box of every match whose
 * page is drawn and whose text has arrived.
 */
#include "panels/find_highlights.hpp"

#include <imgui.h>

#include "page_view/page_paint.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::gui {

void paint_find_matches(const PageToolFrame& frame, PanelDocument& doc) {
  doc.painted_matches.clear();
  // The test is on the searched query rather than the typed one, since the matches belong to it.
  if (!doc.find || trimmed_query(doc.find->searched_query).empty()) return;
  const FindState& find = *doc.find;
  for (std::size_t i = 0; i < find.matches.size(); ++i) {
    const FindMatch& match = find.matches[i];
    const DrawnPage* drawn = frame.drawn(match.page);
    if (drawn == nullptr) continue;
    const auto text = doc.texts.texts.find(match.page);
    if (text == doc.texts.texts.end() || !text->second) continue;
    const bool current = find.current == i;
    // One match may give several boxes; all are recorded under the same index i, so the list can
    // outgrow the matches.
    for (const render::TextRect& box : text->second->selection_rects(match.first, match.end)) {
      const ViewRect r = display_rect_on_screen(drawn->second, box);
      const ImVec2 min(r.x0 - 1, r.y0 - 1);
      const ImVec2 max(r.x1 + 1, r.y1 + 1);
      frame.list.AddRectFilled(min, max, current ? kCurrentMatchFill : kMatchFill, 2);
      doc.painted_matches.push_back({i, match.page, {min.x, min.y, max.x, max.y}});
    }
  }
}

}  // namespace quirelet::gui
