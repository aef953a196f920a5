/*
 * Pushes a font for the scope's lifetime when the context has that face, and pops only what it
 * pushed.
 */
#include "quirelet/ui/kit/font_scope.hpp"

#include <imgui.h>

#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::kit {

FontScope::FontScope(Ui& ui, std::string_view family, float size) {
  if (ImFont* font = ui.context().font(family, size)) {
    ImGui::PushFont(font);
    pushed_ = true;
  }
}

FontScope::~FontScope() {
  if (pushed_) ImGui::PopFont();
}

}  // namespace quirelet::ui::kit
