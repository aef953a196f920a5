/*
 * Draws a multi-line text box that edits the caller's string in place and adds its accessibility
 * node to the registry. One id, hashed from the hidden label, ties together the click taken from
 * ui, the toolkit's input, the response and the focus report.
 */
#include "quirelet/ui/kit/code_field.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "widget_items.hpp"

namespace quirelet::ui::kit {

Response code_field(Ui& ui, std::string_view name, std::string& text, const CodeFieldOptions& options) {
  const std::string toolkit = "##" + std::string(name);
  const std::uint64_t id = ImGui::GetID(toolkit.c_str());
  // Focus goes to the next item submitted, so this has to run before the input is drawn.
  if (ui.take_click(id) || options.request_focus) ImGui::SetKeyboardFocusHere(0);
  const float width = options.width > 0 ? options.width : ImGui::GetContentRegionAvail().x;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Zero or negative rows count as one; 3 rows of 16 with padding 4 give 56.
  const float height =
      ImGui::GetTextLineHeight() * static_cast<float>(std::max(options.rows, 1)) + 2 * style.FramePadding.y;
  bool changed = false;
  {
    const InputEdge edge;
    changed = ImGui::InputTextMultiline(toolkit.c_str(), &text, ImVec2(width, height));
  }
  Response r = item_response(id);
  r.changed = changed;
  r.has_focus = ImGui::IsItemActive();
  // The hint is painted over the box, not stored in text.
  if (text.empty() && !r.has_focus && !options.hint.empty()) {
    const ImVec2 at(static_cast<float>(r.rect.x0) + style.FramePadding.x,
                    static_cast<float>(r.rect.y0) + style.FramePadding.y);
    ImGui::GetWindowDrawList()->AddText(
        at, options.hint_color != 0 ? options.hint_color : ImGui::GetColorU32(ImGuiCol_TextDisabled),
        options.hint.c_str());
  }
  AccessNode node = node_for(r, Role::MultilineTextInput, name, true, true);
  node.value = text;
  if (!options.hint.empty()) node.description = options.hint;
  ui.registry().add(std::move(node));
  if (r.has_focus) ui.registry().set_focus(id);
  return r;
}

}  // namespace quirelet::ui::kit
