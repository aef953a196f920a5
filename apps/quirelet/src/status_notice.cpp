// The status notice at the bottom centre of the window: the latest message, gone 3.5 seconds
// after it was first drawn.
#include <imgui.h>

#include <algorithm>

#include "app.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

void App::draw_status_notice(ui::shell::Context& context) {
  if (status_.empty()) return;
  const double now = context.time();
  // 0 means that the notice has not been drawn yet. A new message gets its full time only if
  // status_time is 0 again when it is set.
  if (chrome_.status_time == 0) chrome_.status_time = now;
  if (now - chrome_.status_time > kStatusSeconds) {
    status_.clear();
    chrome_.status_time = 0;
    return;
  }
  const ui::Palette palette = chrome_palette();
  // The notice is drawn inverse to the theme.
  const ui::Rgba fill = palette.dark ? ui::Rgba{0xec, 0xec, 0xef, 255} : ui::Rgba{0x2a, 0x2a, 0x2f, 255};
  const ui::Rgba ink = palette.dark ? ui::Rgba{0x22, 0x22, 0x26, 255} : ui::Rgba{0xff, 0xff, 0xff, 255};
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Leaves 32 units free on either side: a work area 500 wide gives 436, one 1000 wide stops at
  // 560. The lower bound keeps the width positive in a tiny window.
  const float width = std::clamp(viewport->WorkSize.x - 64, 1.0F, 560.0F);
  const float text_width = std::min(width, ImGui::CalcTextSize(status_.c_str()).x + 1);
  const float wrapped_height = ImGui::CalcTextSize(status_.c_str(), nullptr, false, text_width).y;
  // The 20 is twice the vertical margin of 10 pushed below, as the 32 added to the child's width
  // is twice 16; change them together.
  const float card_height = wrapped_height + 20;
  // Half the text plus the margin left of the centre: for a work width of 1000 and a text of 200,
  // the card runs from 384 to 616.
  const ImVec2 at(viewport->WorkPos.x + viewport->WorkSize.x / 2 - text_width / 2 - 16,
                  viewport->WorkPos.y + viewport->WorkSize.y - 28 - card_height);
  {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    const ui::kit::AreaScope area(ui_, "status_notice", at, ui::kit::Layer::Tooltip);
    const ui::kit::StyleColorGuard background(ImGuiCol_ChildBg, ui::kit::color(fill));
    const ui::kit::StyleVarGuard corner(ImGuiStyleVar_ChildRounding, 8);
    // Pushed after the area has begun, so it pads only the child; the area keeps its zero padding.
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(16, 10));
    const ui::kit::ChildGuard body("notice_body", ImVec2(text_width + 32, card_height), false,
                                   ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    const ui::kit::StyleColorGuard text(ImGuiCol_Text, ui::kit::color(ink));
    ui::kit::label(ui_, status_);
  }
  // Asks for another frame even without input, or the expired notice would stay until something
  // else caused a redraw.
  context.request_repaint_after(0.1);
}

}  // namespace quirelet::gui
