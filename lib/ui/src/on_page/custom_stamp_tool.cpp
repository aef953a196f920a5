// The stamp tool while it places a custom stamp: a click on a page puts the armed stamp there,
// centred on the point (the engine sizes it from the file), and puts the tool down.
#include <imgui.h>

#include "app/app.hpp"

namespace quirelet::gui {

bool App::run_custom_stamp_tool(const PageToolFrame& frame) {
  if (!enablement_allowed(engine::EnablementClass::Commenting, active_document())) return true;
  if (!ImGui::IsMousePosValid() || !frame.hovered) return true;
  const ImGuiIO& io = ImGui::GetIO();
  const DrawnPage* page = frame.page_at(io.MousePos.x, io.MousePos.y);
  if (page == nullptr) return true;
  ui_.context().set_cursor(ui::shell::CursorShape::Crosshair);
  const bool clicked =
      io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
  if (!clicked) return true;
  const std::vector<ui::CustomStamp>& stamps = home_.settings.custom_stamps;
  if (scripts_.armed_stamp < stamps.size()) {
    const ui::CustomStamp& stamp = stamps[scripts_.armed_stamp];
    const auto at = frame.to_page(*page, io.MousePos.x, io.MousePos.y);
    const engine::PdfPoint point{at[0], at[1]};
    scripts_.pending_edit = engine::EditOperation{
        engine::EditOperation::AddStamp{stamp.name, engine::StampSource{stamp.file, stamp.data, stamp.page},
                                        home_.settings.author, page->first, point, point}};
  }
  set_page_tool({}, {});
  return true;
}

void App::draw_script_windows() {
  take_engine_script_effects();
  if (auto edit = std::exchange(scripts_.pending_edit, std::nullopt)) (void)apply_edit(*edit);
}

}  // namespace quirelet::gui
