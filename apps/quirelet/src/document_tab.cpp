/*
 * Changes the current page and zoom of a tab by editing its view state. Scrolling is left behind
 * as a request or target rather than carried out here.
 */
#include "document_tab.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {

void DocumentTab::go_to_page(std::uint64_t page, std::uint64_t page_count) {
  if (page_count == 0) return;
  current_page = std::min(page, page_count - 1);
  view.scroll_request = ScrollRequest{current_page, 0};
}

void DocumentTab::set_zoom(float zoom, std::array<float, 2> anchor) {
  // NaN is caught first because clamp would let it through.
  view.zoom = std::isnan(zoom) ? view.zoom : std::clamp(zoom, kMinZoom, kMaxZoom);
  view.fit_mode = FitMode::Custom;
  const ViewRect& canvas = view.canvas_rect;
  const auto hit =
      std::ranges::find_if(view.laid_out, [&](const LaidOutPage& p) { return p.rect.contains(anchor[0], anchor[1]); });
  // With no page under the anchor the new zoom still holds, but no point is pinned.
  if (hit == view.laid_out.end() || !std::isfinite(canvas.x0)) return;
  const ViewRect& r = hit->rect;
  // The anchor is kept as a fraction of the page, which survives the zoom: x 150 on a page from
  // 100 to 300 is 0.25. The minimum size prevents division by zero.
  view.scroll_target =
      ScrollTarget{hit->page, (anchor[0] - r.x0) / std::max(r.width(), 0.001F),
                   (anchor[1] - r.y0) / std::max(r.height(), 0.001F), anchor[0] - canvas.x0, anchor[1] - canvas.y0};
}

void DocumentTab::zoom_to_rect(ViewRect area) {
  const ViewRect viewport{view.canvas_rect.x0, view.canvas_rect.y0, view.canvas_rect.x0 + view.viewport_size[0],
                          view.canvas_rect.y0 + view.viewport_size[1]};
  const auto zoomed = gui::zoom_to_rect(view.laid_out, viewport, view.zoom, area);
  if (!zoomed) return;
  view.fit_mode = FitMode::Custom;
  view.zoom = zoomed->zoom;
  view.scroll_target = zoomed->target;
}

}  // namespace quirelet::gui
