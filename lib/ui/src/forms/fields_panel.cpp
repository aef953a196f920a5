// The Fields panel: the form fields grouped by page in tab order, each row showing its kind,
// name and value and bringing the view to the field's page when clicked. While a form is being
// prepared, each placed field also has two arrows that move it one step in its page's tab order.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <optional>

#include "comments/comments_text.hpp"
#include "panels/panel_rows.hpp"
#include "panels/panels_draw.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

constexpr float kRowHeight = 30;
constexpr float kArrowSize = 22;
constexpr float kNameSize = 13;
constexpr float kValueSize = 11.5F;
std::string_view kind_icon(std::optional<render::FieldKind> kind) {
  static constexpr std::string_view kIcons[] = {"text-cursor-input", "check-circle-2", "circle",   "square",
                                                "chevron-down",      "list",           "signature"};
  return kIcons[static_cast<std::size_t>(kind.value_or(render::FieldKind::Text))];
}

struct Arrow {
  std::string_view icon;
  std::string_view hover;
  bool earlier;
};
constexpr Arrow kArrows[] = {{"chevron-up", "Earlier in tab order", true},
                             {"chevron-down", "Later in tab order", false}};
// Centres of the two arrows, in from the row's right end.
constexpr float kArrowInsets[] = {44, 20};

// The two tab-order arrows of a placed field's row, sensed before the row itself so that the
// pointer over an arrow belongs to the arrow; a click asks for the move, towards the start for the first.
std::array<ui::kit::Response, 2> sense_tab_order_arrows(PanelFrame& frame, const render::FieldSummary& field,
                                                        ImVec2 row_min, float row_width) {
  std::array<ui::kit::Response, 2> sensed;
  for (std::size_t i = 0; i < sensed.size(); ++i) {
    const Arrow& arrow = kArrows[i];
    ImGui::SetCursorScreenPos(
        ImVec2(row_min.x + row_width - kArrowInsets[i] - kArrowSize / 2, row_min.y + (kRowHeight - kArrowSize) / 2));
    const std::string hover(ui::tr(arrow.hover));
    // Named with the field, so that the arrows of different rows can be told apart.
    sensed[i] = ui::kit::row_button(frame.ui, hover + ": " + field.name, ImVec2(kArrowSize, kArrowSize), false,
                                    {.id = std::string(arrow.icon)});
    ui::kit::hover_text(frame.ui, sensed[i], hover);
    if (sensed[i].clicked) {
      frame.area.pending_edit =
          engine::EditOperation::SetPageTabOrder{field.name, arrow.earlier ? std::uint8_t{1} : std::uint8_t{0}};
    }
  }
  ImGui::SetCursorScreenPos(row_min);
  return sensed;
}

// Drawn over the row's hover fill.
void paint_tab_order_arrows(PanelFrame& frame, const std::array<ui::kit::Response, 2>& sensed) {
  for (std::size_t i = 0; i < sensed.size(); ++i) {
    const ImVec2 min(static_cast<float>(sensed[i].rect.x0), static_cast<float>(sensed[i].rect.y0));
    const ImVec2 max(static_cast<float>(sensed[i].rect.x1), static_cast<float>(sensed[i].rect.y1));
    if (sensed[i].hovered) ImGui::GetWindowDrawList()->AddRectFilled(min, max, colour(frame.palette.pressed), 4);
    ui::kit::paint_icon(frame.ui, ImVec2(min.x + 3, min.y + 3), ImVec2(max.x - 3, max.y - 3), kArrows[i].icon, 15,
                        frame.palette.icon);
  }
}

// The field's name on one line from `at` up to `right`, cut with an ellipsis where it would run
// under the value or the arrows; recorded as a label so its place can be checked. Whether the
// name was cut.
bool paint_field_name(PanelFrame& frame, const std::string& name, ImVec2 at, float right) {
  const ImVec2 size = ImGui::CalcTextSize(name.c_str());
  const float shown = std::max(1.0F, std::min(right - at.x, size.x));
  const ImVec2 end(at.x + shown, at.y + size.y);
  {
    const ui::kit::StyleColorGuard tint(ImGuiCol_Text, colour(frame.palette.text));
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, end, end.x, end.x, name.c_str(),
                              name.c_str() + name.size(), &size);
  }
  ui::kit::AccessNode node;
  node.id = frame.ui.next_label_id();
  node.role = ui::kit::Role::Label;
  node.label = name;
  node.bounds = {at.x, at.y, end.x, end.y};
  frame.ui.registry().add(std::move(node));
  return shown < size.x;
}

std::string group_heading(const PanelFrame& frame, std::optional<std::uint64_t> page) {
  if (!page) return std::string(ui::tr("Unplaced"));
  const auto& pages = frame.session.inspection.pages;
  const std::string label = *page < pages.size() ? pages[*page].label : std::to_string(*page + 1);
  return ui::fill_placeholders(ui::tr("Page {label}"), {{"label", label}});
}

}  // namespace

void form_fields_panel(PanelFrame& frame) {
  const auto& fields = frame.session.inspection.fields;
  if (fields.empty()) return panel_empty_state(frame, "text-cursor-input", "This document has no form fields.");
  const auto ordered = fields_in_tab_order(fields, frame.doc.fields);
  if (frame.tab_order) {
    const ui::kit::StyleColorGuard hint(ImGuiCol_Text, colour(frame.palette.text_secondary));
    ui::kit::label(frame.ui, ui::tr("Tab order: move a field with its arrows."));
  }
  std::optional<std::optional<std::uint64_t>> group;
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const render::FieldSummary& field = *ordered[i];
    if (!group || *group != field.page_index) {
      group = field.page_index;
      ui::kit::space_between(4);
      const ui::kit::StyleColorGuard heading(ImGuiCol_Text, colour(frame.palette.text_secondary));
      // The heading face arrives a frame after it is first asked for.
      ImFont* face = ui::theme::semibold_font(frame.ui.context(), 12.5F);
      if (face != nullptr) ImGui::PushFont(face);
      ui::kit::label(frame.ui, group_heading(frame, field.page_index));
      if (face != nullptr) ImGui::PopFont();
    }
    const ui::kit::IdGuard id(static_cast<int>(i));
    const bool arrows = frame.tab_order && field.page_index.has_value();
    const float width = ImGui::GetContentRegionAvail().x;
    std::optional<std::array<ui::kit::Response, 2>> arrow_buttons;
    if (arrows) arrow_buttons = sense_tab_order_arrows(frame, field, ImGui::GetCursorScreenPos(), width);
    const auto row = ui::kit::row_button(frame.ui, field.name, ImVec2(width, kRowHeight), false, {.id = "field"});
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
    if (row.hovered) list->AddRectFilled(min, max, colour(frame.palette.hover), 6);
    ui::kit::paint_icon(frame.ui, ImVec2(min.x + 8, min.y + 7), ImVec2(min.x + 24, min.y + 23), kind_icon(field.kind),
                        15, {142, 78, 230, 255});
    // The name ends a gap short of whatever stands to its right: the value, the first arrow, or
    // the row's end. The value itself ends before the arrows, which would otherwise be drawn
    // over it.
    constexpr float kGap = 8;
    const float end = arrow_buttons ? static_cast<float>((*arrow_buttons)[0].rect.x0) - 4 : max.x - kGap;
    float name_right = end;
    if (field.value) {
      const FontScope small(frame.ui, ui::shell::kProportionalFamily, kValueSize);
      const std::string value = listed_field_value(field, frame.doc.fields);
      const ImVec2 size = ImGui::CalcTextSize(value.c_str());
      const ImVec2 at(end - size.x, min.y + (kRowHeight - ImGui::GetTextLineHeight()) / 2);
      list->AddText(at, colour(frame.palette.text_weak), value.c_str());
      // Recorded as a label, as the name is, so that what the row shows can be read back.
      ui::kit::AccessNode node;
      node.id = frame.ui.next_label_id();
      node.role = ui::kit::Role::Label;
      node.label = value;
      node.bounds = {at.x, at.y, at.x + size.x, at.y + size.y};
      frame.ui.registry().add(std::move(node));
      name_right = at.x - kGap;
    }
    bool cut = false;
    {
      const FontScope face(frame.ui, ui::shell::kProportionalFamily, kNameSize);
      cut = paint_field_name(frame, field.name,
                             ImVec2(min.x + 32, min.y + (kRowHeight - ImGui::GetTextLineHeight()) / 2), name_right);
    }
    // The pointer over an arrow belongs to the arrow: the row under it keeps its own hover text
    // back, which would otherwise stand on the arrow's, at the same place.
    const bool over_arrow = arrow_buttons && std::ranges::any_of(*arrow_buttons, &ui::kit::Response::hovered);
    // A shortened name is read whole on hover, ahead of what the row says about the field.
    if (!over_arrow) {
      ui::kit::hover_text(frame.ui, row, cut ? field.name + "\n" + field_hover_text(field) : field_hover_text(field));
    }
    if (arrow_buttons) paint_tab_order_arrows(frame, *arrow_buttons);
    if (row.clicked && field.page_index && field.rect) {
      frame.area.goto_page_request = NavigationRequest{*field.page_index, {}};
      frame.tab.view.highlight = TargetFlash{*field.page_index, *field.rect};
    }
  }
}

}  // namespace quirelet::gui
