#include "quirelet/ui/theme/theme_style.hpp"

#include <imgui.h>

#include <map>

#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui {
namespace {

// One palette per toolkit context; the window has one context, tests may make several.
std::map<const ImGuiContext*, Palette>& stored_palettes() {
  static std::map<const ImGuiContext*, Palette> palettes;
  return palettes;
}

ImVec4 vec(Rgba c) {
  return ImGui::ColorConvertU32ToFloat4(IM_COL32(c.r, c.g, c.b, c.a));
}

}  // namespace

Palette theme_palette() {
  const auto& palettes = stored_palettes();
  const auto found = palettes.find(ImGui::GetCurrentContext());
  return found == palettes.end() ? light_palette() : found->second;
}

void apply_theme(bool dark) {
  const Palette p = palette_for(dark);
  stored_palettes()[ImGui::GetCurrentContext()] = p;
  const ThemeVisuals v = theme_visuals(dark);
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.PopupRounding = v.menu_corner;
  style.FrameRounding = v.inactive.corner;
  style.ChildRounding = 0;
  style.GrabRounding = v.inactive.corner;
  style.ScrollbarSize = v.scroll_bar_width;
  // On a long document the thumb's share of the track falls to a sliver; it keeps a length the
  // pointer can find and hold.
  style.GrabMinSize = kScrollThumbMinLength;
  style.ItemSpacing = ImVec2(v.item_spacing.x, v.item_spacing.y);
  style.FramePadding = ImVec2(v.button_padding.x, v.button_padding.y);
  style.WindowBorderSize = 0;
  style.PopupBorderSize = v.window_outline_width;
  style.WindowPadding = ImVec2(8, 8);
  ImVec4* c = style.Colors;
  const Rgba transparent{0, 0, 0, 0};
  c[ImGuiCol_Text] = vec(v.text_override);
  c[ImGuiCol_TextDisabled] = vec(p.text_weak);
  c[ImGuiCol_WindowBg] = vec(v.panel_fill);
  c[ImGuiCol_ChildBg] = vec(transparent);
  c[ImGuiCol_PopupBg] = vec(v.window_fill);
  c[ImGuiCol_Border] = vec(v.window_outline);
  c[ImGuiCol_BorderShadow] = vec(transparent);
  c[ImGuiCol_FrameBg] = vec(v.input_background);
  c[ImGuiCol_FrameBgHovered] = vec(*v.hovered.fill);
  c[ImGuiCol_FrameBgActive] = vec(*v.active.fill);
  c[ImGuiCol_TitleBg] = vec(p.toolbar);
  c[ImGuiCol_TitleBgActive] = vec(p.toolbar);
  c[ImGuiCol_TitleBgCollapsed] = vec(p.toolbar);
  c[ImGuiCol_MenuBarBg] = vec(p.toolbar);
  c[ImGuiCol_ScrollbarBg] = vec(transparent);
  c[ImGuiCol_ScrollbarGrab] = vec(p.border);
  c[ImGuiCol_ScrollbarGrabHovered] = vec(p.text_weak);
  c[ImGuiCol_ScrollbarGrabActive] = vec(p.text_secondary);
  c[ImGuiCol_CheckMark] = vec(p.accent);
  c[ImGuiCol_SliderGrab] = vec(p.accent);
  c[ImGuiCol_SliderGrabActive] = vec(p.link);
  // A plain button at rest shows only its label (the inactive look's weak fill is transparent);
  // it takes a fill when pointed at or pressed.
  c[ImGuiCol_Button] = vec(v.inactive.weak_fill.value_or(transparent));
  c[ImGuiCol_ButtonHovered] = vec(*v.hovered.fill);
  c[ImGuiCol_ButtonActive] = vec(*v.active.fill);
  // Menu entries, list entries and other selectable rows are widgets like the buttons: a
  // selected one has the selection's fill, and pointed at or pressed it takes the same fills.
  c[ImGuiCol_Header] = vec(v.selection_background);
  c[ImGuiCol_HeaderHovered] = vec(*v.hovered.fill);
  c[ImGuiCol_HeaderActive] = vec(*v.active.fill);
  c[ImGuiCol_Separator] = vec(p.separator);
  c[ImGuiCol_SeparatorHovered] = vec(p.accent);
  c[ImGuiCol_SeparatorActive] = vec(p.accent);
  c[ImGuiCol_ResizeGrip] = vec(transparent);
  c[ImGuiCol_ResizeGripHovered] = vec(p.accent_tint);
  c[ImGuiCol_ResizeGripActive] = vec(p.accent);
  // Striped rows alternate with the theme's faint fill, which shows on both themes' panels.
  c[ImGuiCol_TableRowBg] = vec(transparent);
  c[ImGuiCol_TableRowBgAlt] = vec(v.faint_background);
  c[ImGuiCol_TextSelectedBg] = vec(v.selection_background);
  c[ImGuiCol_NavHighlight] = vec(p.accent);
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0F / 255.0F);
}

}  // namespace quirelet::ui
