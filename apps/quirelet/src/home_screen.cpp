// The home screen, shown while no document is open.
#include <imgui.h>

#include "app.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

// The card and the text colour are scope guards and must stay named locals: they last until the
// function ends, so both labels fall inside them, and the colour is undone before the card closes.
// The dark text is set together with the white fill.
void App::draw_home(ui::shell::Context&) {
  const ui::kit::FrameScope card(ui_, {.fill = IM_COL32(255, 255, 255, 255),
                                       .stroke = IM_COL32(220, 223, 228, 255),
                                       .stroke_width = 1,
                                       .radius = 8,
                                       .inner_margin = 16,
                                       .outer_margin = 24,
                                       .shadow = {0, 8, IM_COL32(0, 0, 0, 40)}});
  const ui::kit::StyleColorGuard text(ImGuiCol_Text, IM_COL32(30, 32, 36, 255));
  ui::kit::label(ui_, "Home");
  ui::kit::label(ui_, "Open a PDF document to start.");
}

}  // namespace quirelet::gui
