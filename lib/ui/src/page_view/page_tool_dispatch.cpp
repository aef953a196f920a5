// The page view's pointer goes to the area that owns the active tool; the overlays of every area
// are painted over the pages in the order below (later ones on top).
#include <imgui.h>

#include "app/app.hpp"
#include "panels/find_highlights.hpp"
#include "panels/view_target_flash.hpp"

namespace quirelet::gui {

void App::set_page_tool(PageTool tool, std::string command_id) {
  page_tool_ = tool;
  page_tool_command_ =
      tool.family == ToolFamily::Select || tool.family == ToolFamily::Hand ? std::string() : std::move(command_id);
}

void App::toggle_page_tool(PageTool tool, std::string command_id) {
  set_page_tool(page_tool_ == tool ? PageTool{} : tool, std::move(command_id));
}

std::string App::page_tool_name() const {
  switch (page_tool_.family) {
    case ToolFamily::Select: return "select";
    case ToolFamily::Hand: return "hand";
    case ToolFamily::ViewArea: return page_tool_.kind == kSnapshotKind ? "snapshot" : "marquee_zoom";
    default: return page_tool_command_;
  }
}

bool App::run_page_tool(const PageToolFrame& frame) {
  // Escape puts any tool down, once the link tool has let go of its selected link.
  const bool keeps_selection = page_tool_.family == ToolFamily::Link && place_.holds_selection();
  if (page_tool_.family != ToolFamily::Select && frame.hovered && !keeps_selection &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    set_page_tool({}, {});
  }
  // The hand only moves the pages (the page view pans with it), so nothing else sees the pointer.
  if (page_tool_.family == ToolFamily::Hand) return true;
  // Each area of on-page tools adds one line here.
  if (page_tool_.family == ToolFamily::FillSign) return fill_sign_.run_tool(frame);
  if (page_tool_.family == ToolFamily::SignatureBox) return signing_.run_box_tool(frame);
  if ((page_tool_.family == ToolFamily::Select || page_tool_.family == ToolFamily::FormLayout) &&
      form_page_.run_tool(frame))
    return true;
  if (page_tool_.family == ToolFamily::ViewArea) {
    handle_area_drag(frame.tab, frame.pages, frame.list);
    return true;
  }
  if (page_tool_.family == ToolFamily::Measure) return measure_.run_tool(frame);
  if (page_tool_ == PageTool{ToolFamily::Stamp, kCustomStampKind}) return scripts_.run_custom_stamp_tool(frame);
  if (place_.run_tool(frame)) return true;
  if (page_tool_.family == ToolFamily::Comment) return comment_tools_.run_tool(frame);
  if (page_tool_.family == ToolFamily::Redact) return comment_tools_.run_redact_tool(frame);
  if (page_tool_.family == ToolFamily::Select && comment_tools_.run_selection(frame)) return true;
  return content_edit_.run_tool(frame);
}

void App::paint_page_overlays(const PageToolFrame& frame) {
  // Each area of on-page tools adds one line here.
  measure_.paint_overlays(frame);
  place_.paint_overlays(frame);
  comment_tools_.paint_overlays(frame);
  form_page_.paint(frame);
  content_edit_.paint_overlays(frame);
  signing_.paint_box(frame);
  if (const auto doc = panels_.documents.find(frame.tab.document_id); doc != panels_.documents.end())
    paint_find_matches(frame, doc->second);
  // Last, over everything the tools drew.
  compare_.paint_highlights(frame);
  paint_target_flash(frame, ui_.context());
}

}  // namespace quirelet::gui
