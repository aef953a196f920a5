/*
 * Builds the clickable pieces of rows and toolbars on an invisible toolkit button. `sensed` places
 * that button, merges pointer and accessibility input into a response and registers the node; the
 * public functions other than `row_button` then paint a fill and a mark, icon or letter over its
 * rectangle through the draw list. The held state is read from the toolkit's last item, so no
 * other item may come between sensing and painting.
 */
#include "quirelet/ui/kit/rows.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"

namespace quirelet::ui::kit {
namespace {

std::string toolkit_id(std::string_view label, const WidgetOptions& options) {
  // The label "Bold" with the id "x" gives "##Bold#x". Two buttons with the same label in one id
  // scope need different `options.id`, or they share an id.
  return "##" + std::string(label) + (options.id.empty() ? "" : "#" + options.id);
}

Response sensed(Ui& ui, std::string_view label, ImVec2 size, bool selected, const WidgetOptions& options) {
  const std::string id_text = toolkit_id(label, options);
  const std::uint64_t id = ImGui::GetID(id_text.c_str());
  const bool semantic = ui.take_click(id) && options.enabled;
  bool clicked = false;
  {
    const DisabledGuard disabled(!options.enabled);
    // The toolkit does not accept an invisible button without extent, so each side is at least one
    // point.
    clicked = ImGui::InvisibleButton(id_text.c_str(), ImVec2(std::max(size.x, 1.0F), std::max(size.y, 1.0F)));
  }
  Response r;
  r.id = id;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = ImGui::IsItemHovered();
  r.clicked = clicked || semantic;
  // The double click is a state of the mouse, not of the item, so the hover test ties it to this
  // button.
  r.double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  // This reports the press of the right button, while the left click above is reported on release.
  r.secondary_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  // The caller tells the first dragged frame from the rest by its own drag state.
  r.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 4.0F);
  r.drag_started = r.dragged;
  // Set on the frame the button is let go, even when no drag took place, so the caller has to know
  // whether one was under way.
  r.drag_stopped = ImGui::IsItemDeactivated();
  AccessNode node;
  node.id = id;
  node.role = Role::Button;
  node.label = std::string(label);
  node.bounds = r.rect;
  node.disabled = !options.enabled;
  node.clickable = true;
  node.selected = selected;
  ui.registry().add(std::move(node));
  return r;
}

// The filled square of a selected or hovered square button.
void paint_square_background(const Response& r, bool selected) {
  if (!selected && !r.hovered) return;
  const ImVec2 min(static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0));
  const ImVec2 max(static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1));
  ImGui::GetWindowDrawList()->AddRectFilled(
      min, max, ImGui::GetColorU32(selected ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered),
      ImGui::GetStyle().FrameRounding);
}

// The fill under a square button: selected outranks held, which outranks hovered; a plain button
// has none. The tint of what it shows follows.
Rgba paint_button_fill(const Response& r, bool selected, bool enabled, const Palette& palette) {
  const bool held = ImGui::IsItemActive();
  if (selected || held || r.hovered) {
    const Rgba fill = selected ? palette.selection : held ? palette.pressed : palette.hover;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0)),
                                              ImVec2(static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1)),
                                              color(fill), palette.corner);
  }
  // Disabled outranks selected here, and a held or hovered button keeps the plain icon colour.
  return !enabled ? palette.text_weak : selected ? palette.link : palette.icon;
}

// Leans the glyphs drawn since vertex `first` right by `slant` about their vertical middle, the
// way a face without an italic of its own is slanted.
void lean(ImDrawList* list, int first, float middle, float slant) {
  for (int i = first; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& v = list->VtxBuffer[i];
    // With a slant of 0.2 and the middle at 100, a vertex at 90 moves 2 points right and one at
    // 110 moves 2 left; the middle stays put.
    v.pos.x += (middle - v.pos.y) * slant;
  }
}

}  // namespace

// Only senses and registers; the row's look is left to the caller.
Response row_button(Ui& ui, std::string_view label, ImVec2 size, bool selected, const WidgetOptions& options) {
  return sensed(ui, label, size, selected, options);
}

Response mark_button(Ui& ui, std::string_view label, std::string_view mark, float size, bool selected,
                     const WidgetOptions& options) {
  Response r = sensed(ui, label, ImVec2(size, size), selected, options);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0));
  paint_square_background(r, selected);
  const ImVec2 text = ImGui::CalcTextSize(mark.data(), mark.data() + mark.size());
  // The text is centred by its measured size: 10 points wide in a button of 24, it starts 7 in.
  // Both ends of the view are passed, so it needs no terminating null.
  list->AddText(ImVec2(min.x + (size - text.x) / 2, min.y + (size - text.y) / 2),
                ImGui::GetColorU32(options.enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled), mark.data(),
                mark.data() + mark.size());
  return r;
}

Response icon_button(Ui& ui, std::string_view hover, std::string_view icon, float size, bool selected,
                     const Palette& palette, const WidgetOptions& options) {
  // Without hover text the icon's name becomes the button's label and part of its id.
  return named_icon_button(ui, hover.empty() ? icon : hover, hover, icon, size, selected, palette, options);
}

Response named_icon_button(Ui& ui, std::string_view name, std::string_view hover, std::string_view icon, float size,
                           bool selected, const Palette& palette, const WidgetOptions& options) {
  Response r = sensed(ui, name, ImVec2(size, size), selected, options);
  // The fill goes into the draw list first, so that the icon lies over it.
  const Rgba tint = paint_button_fill(r, selected, options.enabled, palette);
  // Half the button to the nearest whole point, halves away from zero: 25 points give 13.
  paint_icon(ui, r.rect, icon, std::round(size * 0.5F), tint);
  // The button carries its own hover text, so that no caller shows it a second time.
  if (!hover.empty()) hover_text(ui, r, hover);
  return r;
}

Response letter_button(Ui& ui, std::string_view hover, std::string_view letter, const LetterFace& face, float size,
                       bool selected, const Palette& palette, const WidgetOptions& options) {
  // The hover text is also the accessible label; when it is empty, only `options.id` tells such
  // buttons apart within an id scope.
  Response r = sensed(ui, hover, ImVec2(size, size), selected, options);
  const Rgba tint = paint_button_fill(r, selected, options.enabled, palette);
  {
    // The face must cover both measuring and drawing, or the letter would be centred by another
    // font's size.
    const FontScope font(ui, face.family, ImGui::GetFontSize());
    const ImVec2 extent = ImGui::CalcTextSize(letter.data(), letter.data() + letter.size());
    const ImVec2 at(std::round(static_cast<float>(r.rect.x0) + (size - extent.x) / 2),
                    std::round(static_cast<float>(r.rect.y0) + (size - extent.y) / 2));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Noted before the text is added, so that only this letter's vertices are leaned and not what
    // the window drew earlier.
    const int first = list->VtxBuffer.Size;
    list->AddText(at, color(tint), letter.data(), letter.data() + letter.size());
    if (face.slant != 0) lean(list, first, at.y + extent.y / 2, face.slant);
  }
  if (!hover.empty()) hover_text(ui, r, hover);
  return r;
}

Response toolbar_icon_button(Ui& ui, bool enabled, std::string_view icon, std::string_view hover,
                             std::string_view disabled_hover, const Palette& palette) {
  // The icon's name joins the id stack, so buttons with the same hover text but different icons
  // keep separate ids.
  const IdGuard scope(std::string(icon).c_str());
  WidgetOptions options;
  options.enabled = enabled;
  const Response r = icon_button(ui, hover, icon, 30, false, palette, options);
  // An off button is never hovered for the toolkit, so only the reason shows then.
  if (!enabled) disabled_hover_text(ui, r, disabled_hover);
  return r;
}

}  // namespace quirelet::ui::kit
