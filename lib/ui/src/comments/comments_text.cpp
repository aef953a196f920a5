/*
 * Draws the comments panel's texts through ImGui. A scope object shears the glyphs drawn while it
 * lives, and two functions draw one cut line or a wrapped block, each adding a Label node to the
 * accessibility registry.
 */
#include "comments/comments_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

// Remembers where the window's vertex buffer ends now; the destructor shears what was added after
// that, so the scope must close before text meant to stay upright is drawn.
SlantScope::SlantScope() : list_(ImGui::GetWindowDrawList()), first_(list_->VtxBuffer.Size) {}

SlantScope::~SlantScope() {
  // About a fifth of the height, the lean of common italics.
  constexpr float kLean = 0.2F;
  // The toolkit lays each glyph down as one quad of four corners.
  for (int i = first_; i + 3 < list_->VtxBuffer.Size; i += 4) {
    // The largest y is the glyph's lowest edge, as y grows downwards.
    float foot = list_->VtxBuffer[i].pos.y;
    for (int k = 1; k < 4; ++k) foot = std::max(foot, list_->VtxBuffer[i + k].pos.y);
    for (int k = 0; k < 4; ++k) {
      ImDrawVert& corner = list_->VtxBuffer[i + k];
      // With the foot at y 20, a corner at y 10 moves 2 points right and the foot's corners stay
      // put.
      corner.pos.x += (foot - corner.pos.y) * kLean;
    }
  }
}

void truncated_text(ui::kit::Ui& ui, std::string_view text, ImU32 colour, float width) {
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float shown = std::max(1.0F, std::min(width, size.x));
  const ImVec2 end(at.x + shown, at.y + size.y);
  // Reserves the line's room in the layout, since the ellipsis renderer below only paints.
  ImGui::Dummy(ImVec2(shown, size.y));
  {
    const ui::kit::StyleColorGuard tint(ImGuiCol_Text, colour);
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, end, end.x, end.x, text.data(), text.data() + text.size(),
                              &size);
  }
  ui::kit::AccessNode node;
  node.id = ui.next_label_id();
  node.role = ui::kit::Role::Label;
  node.label = std::string(text);
  node.bounds = {at.x, at.y, end.x, end.y};
  ui.registry().add(std::move(node));
}

void wrapped_text(ui::kit::Ui& ui, std::string_view text, ImU32 colour, float right) {
  const ui::kit::StyleColorGuard tint(ImGuiCol_Text, colour);
  const std::uint64_t id = ui.next_label_id();
  // ImGui wants the wrap position in window coordinates with scrolling included: right 400 in a
  // window at x 100 scrolled by 20 gives 320.
  ImGui::PushTextWrapPos(right > 0 ? right - ImGui::GetWindowPos().x + ImGui::GetScrollX() : 0.0F);
  if (text.empty()) text = " ";
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ui::kit::AccessNode node;
  node.id = id;
  node.role = ui::kit::Role::Label;
  node.label = std::string(text);
  node.bounds = {min.x, min.y, max.x, max.y};
  ui.registry().add(std::move(node));
}

}  // namespace quirelet::gui
