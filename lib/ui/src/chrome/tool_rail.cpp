// The column of tool buttons floating over the top-left corner of the pages: Select, the hand,
// the three comment groups (each standing for the tool last chosen in it, with a menu of its
// members), Fill & Sign with its menu and, while a comment tool is chosen, that tool's quick
// properties. Tools other than Select and the hand are chosen through their commands, so the
// rail and the menus, the palette and the keys choose them alike.
#include "chrome/tool_rail.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/document_tab.hpp"
#include "chrome/chrome_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::kit::color;

constexpr float kRailButton = 32;
constexpr float kRailInset = 14;
constexpr float kRowWidth = 180;
constexpr float kRowHeight = 28;

struct FillSignFace {
  FillSignTool tool;
  std::string_view label;
  std::string_view icon;
};

// The Fill & Sign menu's rows in their order: the cross comes before the checkmark.
constexpr std::array kFillSignRows{
    FillSignFace{FillSignTool::Text, "Add text", "type"},    FillSignFace{FillSignTool::Cross, "Cross", "x"},
    FillSignFace{FillSignTool::Check, "Checkmark", "check"}, FillSignFace{FillSignTool::Dot, "Dot", "circle-dot"},
    FillSignFace{FillSignTool::Line, "Line", "minus"},       FillSignFace{FillSignTool::Date, "Date", "clock-3"},
};

std::string_view fill_sign_icon(FillSignTool tool) {
  for (const FillSignFace& row : kFillSignRows) {
    if (row.tool == tool) return row.icon;
  }
  return "signature";
}

// The small triangle in a button's bottom-right corner that says it has a menu.
void paint_corner_mark(ImDrawList& list, const ui::kit::Response& r, bool selected, const ui::Palette& palette) {
  const auto right = static_cast<float>(r.rect.x1);
  const auto bottom = static_cast<float>(r.rect.y1);
  list.AddTriangleFilled({right - 4, bottom - 4}, {right - 9, bottom - 4}, {right - 4, bottom - 9},
                         selected ? IM_COL32_WHITE : color(palette.text_secondary));
}

// One row of the group and Fill & Sign menus; true when it is chosen.
bool rail_menu_row(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, std::string_view label,
                   std::string_view icon, bool selected, bool pointing_hand = false) {
  const ui::kit::Response r =
      ui::kit::custom_widget(ui, {.id = id, .size = {kRowWidth, kRowHeight}, .label = label, .selected = selected});
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0));
  const ImVec2 max(static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1));
  if (r.hovered) list.AddRectFilled(min, max, color(palette.hover), 4);
  if (r.hovered && pointing_hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The icon's 16-point square, clear of the label.
  const float top = (min.y + max.y) / 2 - 8;
  ui::kit::paint_icon(ui, ImVec2(min.x + 8, top), ImVec2(min.x + 24, top + 16), icon, 16, palette.text);
  list.AddText(ImGui::GetFont(), 13, {min.x + 34, (min.y + max.y - 13) / 2}, color(palette.text), label.data(),
               label.data() + label.size());
  if (selected) {
    // The check mark in its 14-point square near the right edge.
    const ImVec2 c(max.x - 24, min.y + 7);
    ui::kit::paint_icon(ui, c, ImVec2(c.x + 14, c.y + 14), "check", 14, palette.accent);
  }
  return r.clicked;
}

}  // namespace

void ToolRail::draw(const DocumentTab& tab) {
  if (!std::isfinite(tab.view.viewport_rect.x0)) return;
  const ui::Palette palette = app_.palette();
  const bool dark = palette.dark;
  ui::kit::Ui& ui = app_.ui();
  const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  const ui::kit::AreaScope area(ui, "tool_rail",
                                {tab.view.viewport_rect.x0 + kRailInset, tab.view.viewport_rect.y0 + kRailInset},
                                ui::kit::Layer::Foreground);
  // The canvas that hosts the rail gives its frame: a translucent black pane, so the page shows
  // through it, darker in the dark theme where a light tint would vanish.
  const ui::kit::FrameScope frame(ui, {.fill = dark ? IM_COL32(0, 0, 0, 0x50) : IM_COL32(0, 0, 0, 0x16),
                                       .stroke = color(palette.border),
                                       .stroke_width = 1,
                                       .radius = 10,
                                       .inner_margin = 4,
                                       .outer_margin = 0,
                                       .shadow = {}});
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const auto rail_button = [&](std::string_view id, std::string_view icon, std::string_view hover, bool selected) {
    return glyph_button(ui, palette,
                        {.id = id, .icon = icon, .hover = hover, .size = kRailButton, .selected = selected});
  };

  if (rail_button("rail_select", "mouse-pointer-2", ui::tr("Select (V)"),
                  app_.active_tool().family == ToolFamily::Select)
          .clicked) {
    app_.set_active_tool({}, {});
  }
  if (rail_button("rail_hand", "hand", ui::tr("Hand (H)"), app_.active_tool().family == ToolFamily::Hand).clicked) {
    app_.set_active_tool({ToolFamily::Hand, 0}, {});
  }

  const std::array<CommentTool, kCommentToolGroups>& remembered =
      comment_tools_.comment_tool_settings().rail_comment_tools;
  for (std::size_t g = 0; g < kCommentToolGroups; ++g) {
    const CommentTool shown = remembered.at(g);
    const ActiveTool chosen = app_.active_tool();
    const bool selected =
        chosen.family == ToolFamily::Comment && comment_tool_group(static_cast<CommentTool>(chosen.kind)) == g;
    const std::string id = "rail_group_" + std::to_string(g);
    const std::string popup = "rail_group_menu_" + std::to_string(g);
    const ui::kit::Response r = rail_button(id, comment_tool_icon(shown), ui::tr(comment_tool_label(shown)), selected);
    paint_corner_mark(list, r, selected, palette);
    if (r.clicked && !selected) (void)app_.run_command(CommentTool::command_id(shown));
    if (r.secondary_clicked || (r.clicked && selected)) ui::kit::toggle_popup(popup.c_str());
    const ui::kit::PopupScope menu(ui, popup.c_str(), 0,
                                   ImVec2(static_cast<float>(r.rect.x1) + 6, static_cast<float>(r.rect.y0)));
    if (menu.open()) comment_tool_menu(g, palette);
  }

  const ActiveTool chosen = app_.active_tool();
  const std::optional<FillSignTool> signing =
      chosen.family == ToolFamily::FillSign ? std::optional(FillSignTool(chosen.kind)) : std::nullopt;
  const ui::kit::Response fill = rail_button("rail_fill_sign", signing ? fill_sign_icon(*signing) : "pen-line",
                                             ui::tr("Fill & Sign"), signing.has_value());
  paint_corner_mark(list, fill, signing.has_value(), palette);
  if (fill.clicked && !signing) (void)app_.run_command("sign.fill.text");
  if (fill.secondary_clicked || (fill.clicked && signing)) ui::kit::toggle_popup("rail_fill_sign_menu");
  {
    const ui::kit::PopupScope menu(ui, "rail_fill_sign_menu", 0,
                                   ImVec2(static_cast<float>(fill.rect.x1) + 6, static_cast<float>(fill.rect.y0)));
    if (menu.open()) fill_sign_menu(signing, palette);
  }

  // A tool chosen above in this frame already shows its properties.
  if (const ActiveTool now = app_.active_tool(); now.family == ToolFamily::Comment) {
    ImGui::Dummy({kRailButton, 9});
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    list.AddLine({min.x + 6, (min.y + max.y) / 2}, {max.x - 6, (min.y + max.y) / 2}, color(palette.separator), 1);
    comment_tools_.comment_tool_bar(static_cast<CommentTool>(now.kind));
  }
}

void ToolRail::comment_tool_menu(std::size_t group, const ui::Palette& palette) {
  for (const CommentToolKind tool : comment_group_members(group)) {
    const bool active = app_.active_tool() == ActiveTool{ToolFamily::Comment, static_cast<std::uint8_t>(tool)};
    const std::string id = "rail_tool_" + std::string(CommentTool::command_id(tool));
    if (rail_menu_row(app_.ui(), palette, id, ui::tr(comment_tool_label(tool)), comment_tool_icon(tool), active,
                      true)) {
      (void)app_.run_command(CommentTool::command_id(tool));
      ui::kit::close_menus();
    }
  }
}

void ToolRail::fill_sign_menu(std::optional<FillSignTool> active, const ui::Palette& palette) {
  for (const FillSignFace& row : kFillSignRows) {
    const std::string id = "rail_tool_" + std::string(fill_sign_tool_id(row.tool));
    if (rail_menu_row(app_.ui(), palette, id, ui::tr(row.label), row.icon, active == row.tool)) {
      (void)app_.run_command(fill_sign_tool_id(row.tool));
      ui::kit::close_menus();
    }
  }
  ui::kit::menu_separator();
  if (const auto chosen = fill_sign_.fill_sign_tools_menu(palette)) {
    (void)app_.run_command(*chosen);
    ui::kit::close_menus();
  }
}

}  // namespace quirelet::gui
