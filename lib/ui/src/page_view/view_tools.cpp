// The rectangle tools of the page view: marquee zoom zooms onto the dragged area, the snapshot
// tool renders it and puts the picture on the clipboard; and fitting the visible content of the
// current page.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "page_view/visible_content.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
// Runs once a frame and carries a drag across frames in area_start_: a press on a page sets it,
// frames with the button held draw the band and return, and the first frame with the button up
// clears it and applies the tool in hand. `pages` must hold the placements of the current frame,
// since both the press and the release are looked up in it.
void App::handle_area_drag(DocumentTab& tab, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                           ImDrawList& list) {
  const ImGuiIO& io = ImGui::GetIO();
  const auto page_at = [&](float x, float y) {
    return std::ranges::find_if(pages, [&](const auto& e) { return e.second.rect.contains(x, y); });
  };
  const bool over_page = ImGui::IsWindowHovered() && page_at(io.MousePos.x, io.MousePos.y) != pages.end();
  // A drag under way keeps the crosshair even when the pointer has left the pages.
  if (over_page || area_start_) ui_.context().set_cursor(ui::shell::CursorShape::Crosshair);
  if (io.MouseClicked[0] && over_page) {
    area_start_ = std::array<float, 2>{io.MousePos.x, io.MousePos.y};
  }
  if (!area_start_) return;
  // Sorted corners let the drag run in any direction: from (300, 200) to (100, 250) the band is
  // (100, 200) to (300, 250).
  const ViewRect band{std::min((*area_start_)[0], io.MousePos.x), std::min((*area_start_)[1], io.MousePos.y),
                      std::max((*area_start_)[0], io.MousePos.x), std::max((*area_start_)[1], io.MousePos.y)};
  if (io.MouseDown[0]) {
    list.AddRectFilled({band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(58, 124, 240, 40));
    list.AddRect({band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(58, 124, 240, 200), 0, 0, 1);
    return;
  }
  // Cleared before the early returns below, so a release that leads to nothing still ends the drag
  // and cannot act again in the next frame.
  const auto start = *std::exchange(area_start_, std::nullopt);
  // The page under the press decides, wherever the pointer was released; if no page lies there any
  // more, the drag is dropped.
  const auto page = page_at(start[0], start[1]);
  if (page == pages.end()) return;
  const auto a = screen_to_display(page->second, band.x0, band.y0);
  const auto b = screen_to_display(page->second, band.x1, band.y1);
  // Sorted once more, because the corners of a turned page can change order when converted to its
  // display coordinates.
  const std::array<float, 4> on_page{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                                     std::max(a[1], b[1])};
  if (page_tool_.kind == kSnapshotKind) {
    // An area under 2 units on either side, such as a plain click, copies nothing and leaves the
    // status as it was.
    if (on_page[2] - on_page[0] < 2 || on_page[3] - on_page[1] < 2) return;
    auto copied = copy_page_area(tab, page->first, on_page);
    set_status(
        copied ? ui::fill_placeholders(ui::tr("The selected area has been copied ({w} \u00d7 {h} pixels)"),
                                       {{"w", std::to_string(copied->first)}, {"h", std::to_string(copied->second)}})
               : ui::fill_placeholders(ui::tr("Couldn't take the snapshot: {e}"), {{"e", copied.error()}}));
  } else if (page_tool_.kind == kMarqueeZoomKind) {
    // Measured on screen, not on the page: a band under 6 in either direction counts as a click
    // and zooms by half again around its middle, so 2.0 becomes 3.0 unless kMaxZoom is lower. A
    // band 60 wide and 5 high is still a click.
    if (band.width() < 6 || band.height() < 6) {
      tab.set_zoom(std::min(tab.view.zoom * 1.5F, kMaxZoom), {(band.x0 + band.x1) / 2, (band.y0 + band.y1) / 2});
    } else {
      tab.zoom_to_rect(band);
    }
  }
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> App::copy_page_area(const DocumentTab& tab,
                                                                                        std::uint64_t page,
                                                                                        std::array<float, 4> rect) {
  // The index comes from the element's address, so `tab` must be a reference into tabs_ itself; a
  // copy would give a meaningless index.
  const auto index = static_cast<std::size_t>(&tab - tabs_.data());
  // While no positive pixel density has been noted, none is passed on.
  const std::optional<float> ppp =
      last_pixels_per_point_ > 0 ? std::optional(last_pixels_per_point_) : std::optional<float>();
  auto copied = copy_page_area_image(index, page, {rect[0], rect[1], rect[2], rect[3]}, ppp);
  // What the clipboard received, by its size, for the window's state report.
  if (copied) snapshot_ = render::Pixmap{{}, copied->first, copied->second};
  return copied;
}

// Draws the current page once in this call, finds its ink and sets zoom and scroll target from it.
// The view changes only after drawing has succeeded, so an error leaves it untouched. An index out
// of range throws from at().
std::expected<void, std::string> App::fit_visible_content(std::size_t index) {
  DocumentTab& tab = tabs_.at(index);
  const engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr) return std::unexpected(std::string("no document"));
  PageViewState& view = tab.view;
  const auto& pages = session->inspection.pages;
  float longest = 792;
  if (tab.current_page < pages.size()) {
    const float w = pages[tab.current_page].width;
    // A page whose height is not a number is measured by its width alone.
    const float h = std::isnan(pages[tab.current_page].height) ? w : pages[tab.current_page].height;
    longest = std::max(w, h);
  }
  render::RenderRequest request;
  request.page = tab.current_page;
  // Aims at 800 pixels on the longer side: 1600 gives scale 0.5. The limits win for extreme sizes,
  // so a side of 100 is drawn at 4, not 8.
  request.scale = std::clamp(800.0F / longest, 0.1F, 4.0F);
  auto document = render::RenderDocument::open(session->render_source, session->render_options);
  const render::RenderResult result = document.run_job(request);
  if (result.error) return std::unexpected(*result.error);
  const auto bounds = ink_bounds(result.pixels, result.width, result.height);
  const auto laid =
      std::ranges::find_if(view.laid_out, [&](const LaidOutPage& p) { return p.page == tab.current_page; });
  // A blank page, or one without a place in the layout, falls back to fitting the width and still
  // counts as success.
  if (!bounds || laid == view.laid_out.end()) {
    view.fit_mode = FitMode::Width;
    return {};
  }
  // The laid-out width belongs to the present zoom, so both go in together, before view.zoom is
  // overwritten.
  const VisibleFit fit =
      fit_to_content(*bounds, view.view_rotation, laid->rect.width(), view.viewport_size[0], view.zoom);
  view.zoom = fit.zoom;
  view.fit_mode = FitMode::Custom;
  view.scroll_target = ScrollTarget{tab.current_page, fit.left, fit.top, 16, 28};
  return {};
}

}  // namespace quirelet::gui
