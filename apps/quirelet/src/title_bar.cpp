// The strip along the top of the window: one tab per open document.
#include "app.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

void App::draw_tab_bar() {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const engine::DocumentSession* session = engine_.find(tabs_[i].document_id);
    if (session == nullptr) continue;
    if (i > 0) ImGui::SameLine();
    const std::string title = session->display_name + (session->modified ? " •" : "");
    if (ui::kit::selectable_label(ui_, active_tab_ == i, title, {.id = "tab" + std::to_string(session->id)}).clicked) {
      active_tab_ = i;
    }
  }
}

}  // namespace quirelet::gui
