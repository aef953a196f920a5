// The page view's pointer goes to the area that owns the active tool; the overlays of every area
// are painted over the pages in the order below (later ones on top). The view's own rectangle
// tools are here too: marquee zoom zooms onto the dragged area, the snapshot tool renders it and
// puts the picture on the clipboard.
#include <imgui.h>

#include <algorithm>

#include "app/clipboard_pictures.hpp"
#include "comments/comment_tools_area.hpp"
#include "forms/form_page_area.hpp"
#include "forms/scripts_area.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/measure_area.hpp"
#include "on_page/place_area.hpp"
#include "on_page/place_geometry.hpp"
#include "page_view/page_view_area.hpp"
#include "panels/find_highlights.hpp"
#include "panels/panels_area.hpp"
#include "panels/view_target_flash.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/compare_area.hpp"
#include "signing/fill_sign_area.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {

PageViewArea::PageViewArea(Workspace& app, PageViewAreas areas)
    : app_(app),
      areas_(areas),
      tabs_(app.state().tabs),
      active_tab_(app.state().active_tab),
      engine_(app.state().engine) {}

void PageViewArea::set_active_tool(ActiveTool tool, std::string command_id) {
  active_tool_ = tool;
  page_tool_command_ =
      tool.family == ToolFamily::Select || tool.family == ToolFamily::Hand ? std::string() : std::move(command_id);
}

void PageViewArea::toggle_active_tool(ActiveTool tool, std::string command_id) {
  set_active_tool(active_tool_ == tool ? ActiveTool{} : tool, std::move(command_id));
}

std::string PageViewArea::page_tool_name() const {
  switch (active_tool_.family) {
    case ToolFamily::Select: return "select";
    case ToolFamily::Hand: return "hand";
    case ToolFamily::ViewArea: return active_tool_.kind == kSnapshotKind ? "snapshot" : "marquee_zoom";
    default: return page_tool_command_;
  }
}

bool PageViewArea::run_page_tool(const PageToolFrame& frame) {
  // Escape puts any tool down, once the link tool has let go of its selected link, the comment
  // tools of what they were drawing (the vertices placed so far) and any tool has let go of the
  // selected comment (a comment just made comes selected: the first Escape drops that selection,
  // the next one the tool). The measuring tool keeps its tool: there Escape
  // drops the points placed so far, and the next measurement starts with the next click. While a
  // text field holds the keyboard focus, Escape is that field's; while a dialog, the palette or
  // an open menu is over the pages, it is theirs. The pointer may be anywhere: over the tools
  // panel the tool in hand is still the pages' tool.
  const bool keeps_selection = (active_tool_.family == ToolFamily::Link && areas_.place.holds_selection()) ||
                               areas_.comment_tools.gesture_under_way() || frame.tab.view.selected_comment.has_value();
  const bool keeps_tool = active_tool_.family == ToolFamily::Select || active_tool_.family == ToolFamily::Measure;
  const bool menu_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  if (!keeps_tool && canvas_input_ && !menu_open && !keeps_selection && !ImGui::GetIO().WantTextInput &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    set_active_tool({}, {});
  }
  // The hand only moves the pages (the page view pans with it), so nothing else sees the pointer.
  if (active_tool_.family == ToolFamily::Hand) return true;
  // Each area of on-page tools adds one line here.
  if (active_tool_.family == ToolFamily::FillSign) return areas_.fill_sign.run_tool(frame);
  if (active_tool_.family == ToolFamily::SignatureBox) return areas_.signing.run_box_tool(frame);
  if ((active_tool_.family == ToolFamily::Select || active_tool_.family == ToolFamily::FormLayout) &&
      areas_.form_page.run_tool(frame))
    return true;
  if (active_tool_.family == ToolFamily::ViewArea) {
    handle_area_drag(frame.tab, frame.pages, frame.list);
    take_area_result(frame.tab);
    return true;
  }
  if (active_tool_.family == ToolFamily::Measure) return areas_.measure.run_tool(frame);
  if (active_tool_ == ActiveTool{ToolFamily::Stamp, kCustomStampKind})
    return areas_.scripts.run_custom_stamp_tool(frame);
  if (areas_.place.run_tool(frame)) return true;
  if (active_tool_.family == ToolFamily::Comment) return areas_.comment_tools.run_tool(frame);
  if (active_tool_.family == ToolFamily::Redact) return areas_.comment_tools.run_redact_tool(frame);
  if (active_tool_.family == ToolFamily::Select && areas_.comment_tools.run_selection(frame)) return true;
  return areas_.content_edit.run_tool(frame);
}

void PageViewArea::paint_tool_feedback(const PageToolFrame& frame) {
  // What the tools draw of their own gesture, as part of handling it: the measuring pointer and
  // its snap, the crop band, the edited images and paragraphs, the signature box.
  areas_.measure.paint_overlays(frame);
  areas_.place.paint_crop_band(frame);
  areas_.content_edit.paint_edit_overlays(frame);
  areas_.signing.paint_box(frame);
}

void PageViewArea::paint_page_overlays(const PageToolFrame& frame) {
  // Each area of on-page tools adds one line here, over what the tools drew: the marked area and
  // the comments' outlines with the comment being drawn, the added items, the link tool's links,
  // the form fields.
  areas_.comment_tools.paint_overlays(frame);
  areas_.content_edit.paint_added_items_overlays(frame);
  areas_.place.paint_link_outlines(frame);
  areas_.form_page.paint(frame);
  if (const auto doc = areas_.panels.documents.find(frame.tab.document_id); doc != areas_.panels.documents.end())
    paint_find_matches(frame, doc->second);
  // Last, over everything the tools drew.
  areas_.compare.paint_highlights(frame);
  paint_target_flash(frame, app_.ui().context());
}

void PageViewArea::handle_area_drag(DocumentTab& tab, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                                    ImDrawList& list) {
  const ImGuiIO& io = ImGui::GetIO();
  const auto page_at = [&](float x, float y) {
    return std::ranges::find_if(pages, [&](const auto& e) { return e.second.rect.contains(x, y); });
  };
  const auto under = page_at(io.MousePos.x, io.MousePos.y);
  const bool over_page = ImGui::IsWindowHovered() && under != pages.end();
  if (over_page || tab.area_drag) app_.ui().context().set_cursor(ui::shell::CursorShape::Crosshair);
  // The band starts where the button went down, even when the pointer moved on within that frame.
  const ImVec2 origin = io.MouseClickedPos[0];
  const auto pressed_on = page_at(origin.x, origin.y);
  if (io.MouseClicked[0] && ImGui::IsWindowHovered() && pressed_on != pages.end()) {
    tab.area_drag = AreaDrag{pressed_on->first, {origin.x, origin.y}};
  }
  if (!tab.area_drag) return;
  const AreaDrag drag = *tab.area_drag;
  const auto page = std::ranges::find(pages, drag.page, &std::pair<std::uint64_t, PagePlacement>::first);
  if (page == pages.end()) {
    if (!io.MouseDown[0]) tab.area_drag.reset();
    return;
  }
  // The band keeps to the page it started on, however far the pointer goes.
  const ViewRect band = clamped_drag_rect(page->second.rect, drag.start, {io.MousePos.x, io.MousePos.y});
  if (io.MouseDown[0]) {
    ui::kit::stroke_rect(list, {band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(20, 115, 230, 255), 1,
                         ui::kit::StrokeAt::Centre);
    return;
  }
  tab.area_drag.reset();
  const auto a = screen_to_display(page->second, band.x0, band.y0);
  const auto b = screen_to_display(page->second, band.x1, band.y1);
  tab.area_result =
      DraggedArea{{band.x0, band.y0, band.x1, band.y1},
                  page->first,
                  {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])}};
}

void PageViewArea::take_area_result(DocumentTab& tab) {
  const std::optional<DraggedArea> result = std::exchange(tab.area_result, std::nullopt);
  if (!result) return;
  const ViewRect band{result->screen[0], result->screen[1], result->screen[2], result->screen[3]};
  const std::array<float, 4>& on_page = result->on_page;
  if (active_tool_.kind == kSnapshotKind) {
    // Measured on the page, not the screen: the copy is drawn at the page's own scale, so a band
    // two screen points wide at a high zoom would make a picture under a pixel wide.
    if (on_page[2] - on_page[0] < 2 || on_page[3] - on_page[1] < 2) return;
    auto copied = copy_page_area(tab, result->page, on_page);
    app_.set_status(
        copied ? ui::fill_placeholders(ui::tr("The selected area has been copied ({w} \u00d7 {h} pixels)"),
                                       {{"w", std::to_string(copied->first)}, {"h", std::to_string(copied->second)}})
               : ui::fill_placeholders(ui::tr("Couldn't take the snapshot: {e}"), {{"e", copied.error()}}));
  } else if (active_tool_.kind == kMarqueeZoomKind) {
    // A band under 6 points either way is a click, even a wide flat one: it zooms in by half
    // rather than filling the view with a sliver.
    if (band.width() < 6 || band.height() < 6) {
      tab.set_zoom(std::min(tab.view.zoom * 1.5F, kMaxZoom), {(band.x0 + band.x1) / 2, (band.y0 + band.y1) / 2});
    } else {
      tab.zoom_to_rect(band);
    }
  }
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> PageViewArea::copy_page_area(
    const DocumentTab& tab, std::uint64_t page, std::array<float, 4> rect) {
  const std::optional<float> ppp =
      last_pixels_per_point_ > 0 ? std::optional(last_pixels_per_point_) : std::optional<float>();
  auto copied = copy_page_area_image(engine_, tab, page, {rect[0], rect[1], rect[2], rect[3]}, ppp);
  // What the clipboard received, by its size, for the window's state report.
  if (copied) snapshot_ = render::Pixmap{{}, copied->first, copied->second};
  return copied;
}

}  // namespace quirelet::gui
