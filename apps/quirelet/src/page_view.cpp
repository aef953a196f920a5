// The page view: the active tab's page, drawn from the render service's image.
#include <imgui.h>

#include <cmath>

#include "app.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {
namespace {

// The margin left and right of the page in the page view, in points.
constexpr float kPageMargin = 16;

}  // namespace

void App::draw_page_view(ui::shell::Context& context) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  DocumentTab& tab = tabs_[*active_tab_];
  engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr || session->inspection.pages.empty()) return;
  const float ppp = context.pixels_per_point();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  tab.viewport = std::array<float, 4>{origin.x, origin.y, origin.x + avail.x, origin.y + avail.y};
  const auto& page =
      session->inspection.pages[std::min<std::size_t>(tab.current_page, session->inspection.pages.size() - 1)];
  // Fit to width in whole pixels, so that the image is drawn pixel for pixel.
  const float width_px = std::floor((avail.x - 2 * kPageMargin) * ppp);
  if (width_px < 1 || page.width <= 0) return;
  const float scale = width_px / page.width;
  if (tab.refresh_page_image(*session, scale)) context.request_repaint_after(0.02);
  if (tab.render_error) {
    ui::kit::label(ui_, "Page " + std::to_string(tab.current_page + 1) + " couldn't be drawn: " + *tab.render_error);
    return;
  }
  if (!tab.page_image) return;
  const ImVec2 at(std::floor((origin.x + kPageMargin) * ppp) / ppp, std::floor(origin.y * ppp) / ppp);
  ImGui::SetCursorScreenPos(at);
  const ImVec2 size(static_cast<float>(tab.page_image->width()) / ppp,
                    static_cast<float>(tab.page_image->height()) / ppp);
  ImGui::Image(tab.page_image->handle(), size);
  tab.page_rect = std::array<float, 4>{at.x, at.y, at.x + size.x, at.y + size.y};
}

}  // namespace quirelet::gui
