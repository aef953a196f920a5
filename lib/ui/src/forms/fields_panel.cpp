// The Fields panel: the form fields grouped by page in tab order, each row showing its kind,
// name and value and bringing the view to the field's page when clicked.
#include <imgui.h>

#include "panels/panel_rows.hpp"
#include "panels/panels_draw.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr float kRowHeight = 30;

std::string_view kind_mark(std::optional<render::FieldKind> kind) {
  static constexpr std::string_view kMarks[] = {"T", "x", "o", "[]", "v", "=", "S"};
  return kMarks[static_cast<std::size_t>(kind.value_or(render::FieldKind::Text))];
}

std::string group_heading(const PanelFrame& frame, std::optional<std::uint64_t> page) {
  if (!page) return std::string(ui::tr("Unplaced"));
  const auto& pages = frame.session.inspection.pages;
  const std::string label = *page < pages.size() ? pages[*page].label : std::to_string(*page + 1);
  return ui::fill_placeholders(ui::tr("Page {label}"), {{"label", label}});
}

}  // namespace

void draw_fields(PanelFrame& frame) {
  const auto& fields = frame.session.inspection.fields;
  if (fields.empty()) return empty_state(frame, "text-cursor-input", "This document has no form fields.");
  const auto ordered = fields_in_tab_order(fields, frame.doc.fields);
  std::optional<std::optional<std::uint64_t>> group;
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const render::FieldSummary& field = *ordered[i];
    if (!group || *group != field.page_index) {
      group = field.page_index;
      ImGui::Dummy(ImVec2(0, 4));
      const ui::kit::StyleColorGuard heading(ImGuiCol_Text, colour(frame.palette.text_secondary));
      ui::kit::label(frame.ui, group_heading(frame, field.page_index));
    }
    const ui::kit::IdGuard id(static_cast<int>(i));
    const float width = ImGui::GetContentRegionAvail().x;
    const auto row = ui::kit::row_button(frame.ui, field.name, ImVec2(width, kRowHeight), false, {.id = "field"});
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
    if (row.hovered) list->AddRectFilled(min, max, colour(frame.palette.hover), 6);
    const float text_y = min.y + (kRowHeight - ImGui::GetTextLineHeight()) / 2;
    const std::string_view mark = kind_mark(field.kind);
    list->AddText(ImVec2(min.x + 8, text_y), IM_COL32(142, 78, 230, 255), mark.data(), mark.data() + mark.size());
    list->AddText(ImVec2(min.x + 32, text_y), colour(frame.palette.text), field.name.c_str());
    if (field.value) {
      const std::string value = short_field_value(*field.value);
      const float value_width = ImGui::CalcTextSize(value.c_str()).x;
      list->AddText(ImVec2(max.x - 8 - value_width, text_y), colour(frame.palette.text_weak), value.c_str());
    }
    ui::kit::hover_text(frame.ui, row, field_hover_text(field));
    if (row.clicked && field.page_index && field.rect) {
      frame.area.show_page = PageRequest{*field.page_index};
      frame.tab.view.target_flash = TargetFlash{*field.page_index, *field.rect};
    }
  }
}

}  // namespace quirelet::gui
