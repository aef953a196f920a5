/*
 * Draws a multi-line text field whose height follows the number of lines in the text, and reports
 * its content and focus to the registry.
 */
#include "quirelet/ui/kit/text_area.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdint>

#include "quirelet/ui/kit/guards.hpp"
#include "widget_items.hpp"

namespace quirelet::ui::kit {

Response text_area(Ui& ui, std::string_view name, std::string& text, const TextAreaOptions& options) {
  const std::string toolkit = "##" + std::string(name);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  // This has to come before the input is submitted, since SetKeyboardFocusHere(0) aims at the next
  // item.
  if (ui.take_click(id) || options.request_focus) ImGui::SetKeyboardFocusHere(0);
  // Two newlines make three rows, and an empty text still gets one.
  const auto rows = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  // One spare spacing below the last row keeps the field from scrolling.
  const float height = rows * ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
  bool changed = false;
  {
    // Without padding the height above needs to allow for the rows and the spare spacing alone.
    const StyleVarGuard padding(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
    changed = ImGui::InputTextMultiline(toolkit.c_str(), &text, ImVec2(options.width, height));
  }
  Response r = item_response(id);
  r.changed = changed;
  r.has_focus = ImGui::IsItemActive();
  AccessNode node = node_for(r, Role::MultilineTextInput, name, true, true);
  node.value = text;
  ui.registry().add(std::move(node));
  if (r.has_focus) ui.registry().set_focus(id);
  return r;
}

}  // namespace quirelet::ui::kit
