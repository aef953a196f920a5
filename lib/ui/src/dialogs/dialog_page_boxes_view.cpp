// The Set Page Boxes dialog: the box, units, margins and pages of the form, a drawing of the
// current page with the chosen box, and OK, which has the hub apply the page-box edit.
#include <imgui.h>

#include <algorithm>
#include <utility>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/fitted_scroll.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Name and drag step (per point dragged, in the unit) of each unit, in the unit's order.
constexpr std::array<const char*, 3> kUnits = {"pt", "in", "mm"};
constexpr std::array<float, 3> kUnitDragStep = {0.5F, 0.01F, 0.5F};
// The list offers inches first.
constexpr std::array<PageBoxUnit, 3> kUnitOrder = {PageBoxUnit::In, PageBoxUnit::Mm, PageBoxUnit::Pt};

void draw_preview(ui::kit::Ui& ui, const organize::PageBoxRects& page, const PageBoxForm& form, std::uint64_t number,
                  const ui::Palette& palette) {
  const BoxPreview preview = box_preview(page, form.page_box_margins);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(200, 200));
  ImDrawList* list = ImGui::GetWindowDrawList();
  const auto left = static_cast<float>(origin.x + (200 - preview.page_width) / 2);
  const auto top = static_cast<float>(origin.y + (200 - preview.page_height) / 2);
  const ImVec2 min(left, top);
  const ImVec2 max(left + static_cast<float>(preview.page_width), top + static_cast<float>(preview.page_height));
  list->AddRectFilled(min, max, IM_COL32_WHITE);
  list->AddRect(min, max, ui::kit::to_color(palette.border), 0, 0, 1);
  if (preview.box) {
    const auto& inset = *preview.box;
    list->AddRect(ImVec2(min.x + float(inset[0]), min.y + float(inset[1])),
                  ImVec2(max.x - float(inset[2]), max.y - float(inset[3])), ui::kit::to_color(palette.accent), 0, 0,
                  1.5F);
  }
  const ui::kit::FontScope small(ui, ui::kInterFont, 11);
  const std::string caption = "Page " + std::to_string(number);
  const float caption_width = ImGui::CalcTextSize(caption.c_str()).x;
  ImGui::SetCursorScreenPos(ImVec2((min.x + max.x - caption_width) / 2, max.y + 6));
  ui::kit::label(ui, caption);
}

}  // namespace

void DocumentDialogsArea::draw_page_boxes_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) {
    outcome.close = true;
    return;
  }
  if (forms_.box_records_of != std::pair(session->id, session->revision)) {
    forms_.box_records = session->page_boxes();
    forms_.box_records_of = std::pair(session->id, session->revision);
  }
  PageBoxForm& form = forms_.boxes;
  const std::uint64_t page = tab->current_page;
  form.load(page, forms_.box_records);
  const std::uint64_t count = session->inspection.pages.size();
  {
    // As tall as the form and preview, up to the height the window leaves under the heading: on
    // a short window they scroll there, while the heading and the buttons stay in view.
    const float room = ImGui::GetContentRegionAvail().y - 12 - ImGui::GetStyle().ItemSpacing.y;
    const ui::kit::FittedScroll body("page-boxes-body", std::max(room, 1.0F), width);
    page_boxes_dialog_body(form, page, count, palette);
  }
  ImGui::Dummy(ImVec2(0, 12));
  const ConfirmAnswer answer = dialog_button_row(app_.ui(), "OK", true, width, palette);
  if (answer.confirmed) outcome.page_boxes = true;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

void DocumentDialogsArea::page_boxes_dialog_body(PageBoxForm& form, std::uint64_t page, std::uint64_t count,
                                                 const ui::Palette& palette) {
  // 12 points between the columns, 8 between the rows.
  const ui::kit::StyleVarGuard gaps(ImGuiStyleVar_CellPadding, ImVec2(6, 4));
  if (ImGui::BeginTable("page-boxes-form", 2)) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
    ui::kit::control_row_label(app_.ui(), tr("Box"));
    std::vector<std::string> boxes;
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < kBoxChoices.size(); ++i) {
      boxes.emplace_back(kBoxChoices[i].first);
      if (kBoxChoices[i].second == form.page_box_kind) current = i;
    }
    std::size_t picked = 0;
    if (ui::kit::choice_box(app_.ui(), tr("Box"), current ? boxes[*current] : std::string(), boxes, current, picked,
                            160)
            .changed) {
      form.page_box_kind = kBoxChoices[picked].second;
    }
    ui::kit::control_row_label(app_.ui(), tr("Units"));
    const auto shown_unit = static_cast<std::size_t>(form.page_box_units);
    std::vector<std::string> units;
    std::optional<std::size_t> unit_marked;
    for (std::size_t i = 0; i < kUnitOrder.size(); ++i) {
      units.emplace_back(kUnits[static_cast<std::size_t>(kUnitOrder[i])]);
      if (kUnitOrder[i] == form.page_box_units) unit_marked = i;
    }
    if (ui::kit::choice_box(app_.ui(), tr("Units"), kUnits[shown_unit], units, unit_marked, picked, 80).changed) {
      form.page_box_units = kUnitOrder[picked];
    }
    const double unit = points_per_unit(form.page_box_units);
    // Shown top, bottom, left, right; kept left, bottom, right, top.
    constexpr std::array<std::pair<const char*, std::size_t>, 4> kMargins = {
        {{"Top", 3}, {"Bottom", 1}, {"Left", 0}, {"Right", 2}}};
    // Each margin reads with its unit, as in "0.50 in".
    const std::string format = std::string("%.2f ") + kUnits[shown_unit];
    for (const auto& [name, index] : kMargins) {
      ui::kit::control_row_label(app_.ui(), tr(name));
      double shown = form.page_box_margins[index] / unit;
      if (ui::kit::decimal_field(app_.ui(), tr(name), shown, 0, 10000, format.c_str(),
                                 ui::kit::DragSpeed{kUnitDragStep[shown_unit]})
              .changed) {
        form.page_box_margins[index] = std::max(0.0, shown * unit);
      }
    }
    ui::kit::control_row_label(app_.ui(), "");
    if (ui::kit::button(app_.ui(), tr("Set to zero")).clicked) form.page_box_margins = {};
    ui::kit::control_row_label(app_.ui(), tr("Pages"), ui::kit::kRadioOptionHeight);
    if (ui::kit::radio_option(app_.ui(), tr("All"), form.page_box_pages.kind == PageBoxPages::Kind::All, palette)
            .clicked) {
      form.page_box_pages.kind = PageBoxPages::Kind::All;
    }
    const std::string current_label =
        ui::fill_placeholders(tr("Current page ({n})"), {{"n", std::to_string(page + 1)}});
    if (ui::kit::radio_option(app_.ui(), current_label, form.page_box_pages.kind == PageBoxPages::Kind::CurrentPage,
                              palette)
            .clicked) {
      form.page_box_pages.kind = PageBoxPages::Kind::CurrentPage;
    }
    // Outside a range the fields show the whole document; taking either field up, or
    // "From", chooses the range they show.
    const std::uint64_t top = std::max<std::uint64_t>(count, 1);
    const bool ranged = form.page_box_pages.kind == PageBoxPages::Kind::Range;
    std::uint64_t from = ranged ? std::clamp<std::uint64_t>(form.page_box_pages.from, 1, top) : 1;
    std::uint64_t to = ranged ? std::clamp<std::uint64_t>(form.page_box_pages.to, 1, top) : top;
    // As wide as its word, so that the two fields after it end inside the dialog's width.
    bool chosen = ui::kit::inline_radio_option(app_.ui(), tr("From"), ranged, palette).clicked;
    ImGui::SameLine();
    const ui::kit::Response from_field = ui::kit::number_field(app_.ui(), tr("From page"), from, 1, top);
    ImGui::SameLine();
    ui::kit::label(app_.ui(), tr("to"));
    ImGui::SameLine();
    const ui::kit::Response to_field = ui::kit::number_field(app_.ui(), tr("To page"), to, 1, top);
    if (chosen || from_field.changed || to_field.changed) {
      form.page_box_pages.kind = PageBoxPages::Kind::Range;
      form.page_box_pages.from = from;
      form.page_box_pages.to = to;
    }
    // The smaller value becomes From once neither field is being typed in: swapped under the
    // caret, the field still in use would write its text back over the swap on the next frame.
    if (form.page_box_pages.kind == PageBoxPages::Kind::Range && !from_field.has_focus && !to_field.has_focus &&
        form.page_box_pages.from > form.page_box_pages.to) {
      std::swap(form.page_box_pages.from, form.page_box_pages.to);
    }
    ImGui::EndTable();
  }
  ImGui::Dummy(ImVec2(0, 16));
  if (page < forms_.box_records.size()) {
    draw_preview(app_.ui(), forms_.box_records[page], form, page + 1, palette);
  }
}

void DocumentDialogsArea::apply_page_boxes() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  const std::uint64_t count = session != nullptr ? session->inspection.pages.size() : 0;
  (void)app_.apply_edit({forms_.boxes.to_operation(count, tab->current_page)});
  forms_.boxes.page_box_loaded_kind.reset();
}

}  // namespace quirelet::gui
