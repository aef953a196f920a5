// The quick properties the tool rail shows under its buttons while a comment tool is chosen:
// keep the tool after a typed comment, and the colour, opacity and (for drawing tools) line
// thickness of the next comments the tool makes.
#include <imgui.h>

#include <cmath>

#include "comments/comment_tools_area.hpp"
#include "comments/comments_logic.hpp"
#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/slider.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {
namespace {

constexpr float kButton = 32;
constexpr float kPopupWidth = 180;
constexpr const char* kColourPopup = "comment_tool_colour";
constexpr const char* kOpacityPopup = "comment_tool_opacity";
constexpr const char* kThicknessPopup = "comment_tool_thickness";

ImU32 opaque(const annot::RgbColor& c) {
  const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), 255);
}

ImVec2 centre_of(const ui::kit::Response& r) {
  return {static_cast<float>(r.rect.x0 + r.rect.x1) / 2, static_cast<float>(r.rect.y0 + r.rect.y1) / 2};
}

// The pop-up opened in this frame and the place right of its button, level with its top. The place is
// set just before that pop-up's own BeginPopup: a BeginPopup of a closed pop-up in between would
// drop it, and the pop-up would open at the pointer.
struct Opening {
  const char* popup = nullptr;
  ImVec2 at;

  void beside(const ui::kit::Response& r, const char* id) {
    ImGui::OpenPopup(id);
    popup = id;
    at = {static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y0)};
  }
  bool begin(const char* id) const {
    if (popup == id) ImGui::SetNextWindowPos(at);
    return ImGui::BeginPopup(id);
  }
};

// The rail packs its buttons with no margin and 2-point gaps; its pop-ups are menus and take the
// menu margin and spacing back, else their contents touch the pop-up's edge. Their sliders are
// outlined as in dialogs: the track's fill is the pop-up's own, and unframed it cannot be seen.
struct MenuLook {
  explicit MenuLook(const ui::ThemeVisuals& look)
      : spacing(ImGuiStyleVar_ItemSpacing, ImVec2(look.item_spacing.x, look.item_spacing.y)) {}
  ui::kit::StyleVarGuard padding{ImGuiStyleVar_WindowPadding, ImVec2(8, 8)};
  ui::kit::StyleVarGuard spacing;
  ui::kit::StyleVarGuard outline{ImGuiStyleVar_FrameBorderSize, 1.0F};
};

// A square button of the bar with its icon, tinted with the accent colour while it is on.
ui::kit::Response tool_button(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, std::string_view label,
                              std::string_view icon, bool on) {
  const ui::kit::Response r =
      ui::kit::custom_widget(ui, {.id = id, .size = {kButton, kButton}, .label = label, .selected = on});
  if (on || r.hovered) {
    ImGui::GetWindowDrawList()->AddRectFilled({static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0)},
                                              {static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1)},
                                              ui::kit::color(on ? palette.accent_tint : palette.hover), 6);
  }
  ui::kit::paint_icon(ui, r.rect, icon, kButton / 2, on ? palette.accent : palette.icon);
  return r;
}

void popup_heading(ui::kit::Ui& ui, std::string_view text) {
  const FontScope semibold(ui, ui::kSemiboldFamily, 12);
  ui::kit::label(ui, text);
}

}  // namespace

void CommentToolsArea::comment_tool_bar(CommentTool tool) {
  CommentToolSettings& settings = state_.comment_tool_settings;
  const CommentStyle style = settings.style_for(tool);
  const ui::Palette palette = app_.palette();
  ui::kit::Ui& ui = app_.ui();
  using ui::kit::color;
  {
    ImDrawList* list = ImGui::GetWindowDrawList();
    Opening opening;

    const char* keep_text = settings.keep_tool_selected ? "Keep tool selected: on" : "Keep tool selected";
    const ui::kit::Response keep =
        tool_button(ui, palette, "keep_tool", ui::tr("Keep tool selected"), "pin", settings.keep_tool_selected);
    ui::kit::hover_text(ui, keep, ui::tr(keep_text));
    if (keep.clicked) settings.keep_tool_selected = !settings.keep_tool_selected;

    const ui::kit::Response swatch =
        ui::kit::custom_widget(ui, {.id = "tool_colour", .size = {kButton, kButton}, .label = ui::tr("Colour")});
    list->AddCircleFilled(centre_of(swatch), 9, opaque(style.colour));
    list->AddCircle(centre_of(swatch), 9, IM_COL32(0, 0, 0, 50), 0, 1);
    ui::kit::hover_text(ui, swatch, ui::tr("Colour"));
    if (swatch.clicked) opening.beside(swatch, kColourPopup);

    const ui::kit::Response opacity = tool_button(ui, palette, "tool_opacity", ui::tr("Opacity"), "blend", false);
    ui::kit::hover_text(ui, opacity, ui::tr("Opacity"));
    if (opacity.clicked) opening.beside(opacity, kOpacityPopup);

    if (tool_has_line_thickness(tool)) {
      const ui::kit::Response thickness =
          tool_button(ui, palette, "tool_thickness", ui::tr("Line thickness"), "sliders-horizontal", false);
      ui::kit::hover_text(ui, thickness, ui::tr("Line thickness"));
      if (thickness.clicked) opening.beside(thickness, kThicknessPopup);
    }

    const auto popup_scope = [&](const char* label) {
      ui::kit::AccessNode node;
      node.id = ImGui::GetID(label);
      node.role = ui::kit::Role::GenericContainer;
      node.label = std::string(label);
      return node;
    };
    const MenuLook menu_look(ui::theme_visuals(palette.dark));
    if (opening.begin(kColourPopup)) {
      {
        const ui::kit::ContainerScope scope(ui, popup_scope("Colours"));
        const std::array<double, 3> now{style.colour.r, style.colour.g, style.colour.b};
        if (const auto picked = ui::kit::colour_swatches(ui, now)) {
          set_tool_colour(settings, tool, annot::RgbColor{(*picked)[0], (*picked)[1], (*picked)[2]});
          ImGui::CloseCurrentPopup();
        }
      }
      // A click anywhere in the colour pop-up closes it, between the swatches too.
      if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && ImGui::IsWindowHovered()) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    if (opening.begin(kOpacityPopup)) {
      {
        const ui::kit::ContainerScope scope(ui, popup_scope("Opacity"));
        popup_heading(ui, ui::tr("Opacity"));
        double percent = std::round(style.opacity * 100);
        // The slider moves in steps of 5 %.
        if (ui::kit::slider(ui, ui::tr("Opacity"), percent, 10, 100, "%.0f %%", kPopupWidth).changed) {
          set_tool_opacity(settings, tool, std::round(percent / 5) * 5 / 100);
        }
      }
      ImGui::EndPopup();
    }
    if (opening.begin(kThicknessPopup)) {
      {
        const ui::kit::ContainerScope scope(ui, popup_scope("Line thickness"));
        popup_heading(ui, ui::tr("Line thickness"));
        double width = style.line_thickness;
        // The slider moves in steps of half a point.
        if (ui::kit::slider(ui, ui::tr("Line thickness"), width, 0.5, 12, "%.1f pt", kPopupWidth).changed) {
          set_tool_line_thickness(settings, tool, std::round(width * 2) / 2);
        }
      }
      ImGui::EndPopup();
    }
  }
}

}  // namespace quirelet::gui
