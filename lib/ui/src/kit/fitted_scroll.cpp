#include "quirelet/ui/kit/fitted_scroll.hpp"

#include <algorithm>

namespace quirelet::ui::kit {

FittedScroll::FittedScroll(const char* id, float limit, float width) : measured_(ImGui::GetID(id)) {
  // The content is measured as it is drawn, so the height follows it one frame later; until it
  // is known the area takes the whole limit.
  const float content = ImGui::GetStateStorage()->GetFloat(measured_, limit);
  ImGui::BeginChild(id, ImVec2(width, std::max(1.0F, std::min(content, limit))), false, 0);
}

FittedScroll::~FittedScroll() {
  // The cursor stands one item spacing below the last item, counted from the content's top.
  const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
  ImGui::EndChild();
  ImGui::GetStateStorage()->SetFloat(measured_, content);
}

}  // namespace quirelet::ui::kit
