// The stamp tool while it places a custom stamp: a click on a page puts the armed stamp there,
// centred on the point (the engine sizes it from the file), and puts the tool down.
#include <imgui.h>

#include "forms/scripts_area.hpp"

namespace quirelet::gui {

bool ScriptsArea::run_custom_stamp_tool(const PageToolFrame& frame) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr || !app_.enablement_allowed(engine::CommandEnablement::Commenting, tab->document_id)) return true;
  if (!ImGui::IsMousePosValid() || !frame.hovered) return true;
  const ImGuiIO& io = ImGui::GetIO();
  const DrawnPage* page = frame.page_at(io.MousePos.x, io.MousePos.y);
  if (page == nullptr) return true;
  app_.ui().context().set_cursor(ui::shell::CursorShape::Crosshair);
  const bool clicked =
      io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
  if (!clicked) return true;
  if (const std::optional<ChosenStamp>& stamp = state_.chosen_stamp) {
    const auto at = frame.to_page(*page, io.MousePos.x, io.MousePos.y);
    const engine::PdfPoint point{at[0], at[1]};
    state_.pending_edit = engine::EditOperation{engine::EditOperation::AddStamp{
        stamp->name, stamp->source, app_.comment_tool_settings().author_name, page->first, point, point}};
  }
  app_.set_active_tool({}, {});
  return true;
}

}  // namespace quirelet::gui
