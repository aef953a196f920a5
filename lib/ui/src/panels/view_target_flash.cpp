// The target flash drawn over a page: a rounded blue outline around the item, fading out.
#include "panels/view_target_flash.hpp"

#include <imgui.h>

#include "app/document_tab.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

void paint_target_flash(const PageToolFrame& frame, ui::shell::Context& context) {
  std::optional<TargetFlash>& flash = frame.tab.view.highlight;
  if (!flash) return;
  const DrawnPage* drawn = frame.drawn(flash->page);
  if (drawn == nullptr || flash->page >= frame.session.inspection.pages.size()) return;
  if (flash->start == 0) flash->start = frame.now;
  const std::optional<std::uint8_t> alpha = target_flash_alpha(frame.now - flash->start);
  if (!alpha) {
    flash.reset();
    return;
  }
  constexpr float kGrow = 4;
  constexpr float kStroke = 2.5F;
  constexpr float kRadius = 3;
  // The toolkit centres a stroke on its path; half a stroke further out puts all of it outside
  // the grown rectangle.
  constexpr float kPath = kGrow + kStroke / 2;
  const ViewRect r = frame.rect_to_view(*drawn, flash->rect);
  frame.list.AddRect({r.x0 - kPath, r.y0 - kPath}, {r.x1 + kPath, r.y1 + kPath},
                     IM_COL32(kTargetFlashRgb[0], kTargetFlashRgb[1], kTargetFlashRgb[2], *alpha),
                     kRadius + kStroke / 2, 0, kStroke);
  context.request_repaint();
}

}  // namespace quirelet::gui
