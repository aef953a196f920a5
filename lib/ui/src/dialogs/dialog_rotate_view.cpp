// The Rotate Pages dialog: direction, pages, parity and orientation; OK has the hub turn the
// pages the choices pick.
#include <imgui.h>

#include <algorithm>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// `value` is the position of the chosen text in `labels`. There must be at least one label, as the
// clamp below takes the size less one.
void byte_choice(ui::kit::Ui& ui, std::string_view name, std::uint8_t& value, std::span<const char* const> labels) {
  std::vector<std::string> items;
  for (const char* text : labels) items.emplace_back(tr(text));
  std::size_t picked = value;
  // The closed box shows the last label for a value past the end: with three labels, 7 shows the
  // third. Only the shown text is clamped; `value` changes when the user picks a row.
  if (ui::kit::choice_box(ui, tr(name), items[std::min<std::size_t>(value, items.size() - 1)], items, value, picked,
                          260)
          .changed) {
    value = static_cast<std::uint8_t>(picked);
  }
}

}  // namespace

void DocumentDialogsArea::draw_rotate_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  // Without a document the dialog still shows the last choices; its OK then turns nothing.
  const engine::DocumentSession* session = active_session();
  RotateDialogState& form = forms_.rotation;
  // At least 1, so the range fields have a page to offer without a document or with an empty one.
  const std::uint64_t count = session != nullptr ? std::max<std::size_t>(session->inspection.pages.size(), 1) : 1;
  // Cells 12 points apart across and 8 down.
  const ui::kit::StyleVarGuard cells(ImGuiStyleVar_CellPadding, ImVec2(6, 4));
  if (ImGui::BeginTable("rotate-grid", 2)) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
    ui::kit::control_row_label(app_.ui(), tr("Direction:"));
    std::vector<std::string> directions;
    // The form stores degrees, not a row, so the row is searched for: 270 is found at row 1. If no
    // direction matches, the box shows the first one with no row marked.
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < kDirections.size(); ++i) {
      directions.emplace_back(tr(kDirections[i].first));
      if (kDirections[i].second == form.rotate_degrees) current = i;
    }
    std::size_t picked = 0;
    if (ui::kit::choice_box(app_.ui(), tr("Direction:"), current ? directions[*current] : directions.front(),
                            directions, current, picked, 260)
            .changed) {
      // Back from the row to its degrees, the value the edit takes.
      form.rotate_degrees = kDirections[picked].second;
    }
    ui::kit::control_row_label(app_.ui(), tr("Pages:"), ui::kit::kRadioOptionHeight);
    if (ui::kit::radio_option(app_.ui(), tr("All"), form.rotate_page_choice == RotateScope::All, palette).clicked) {
      form.rotate_page_choice = RotateScope::All;
    }
    if (ui::kit::radio_option(app_.ui(), tr("Selection"), form.rotate_page_choice == RotateScope::Selection, palette)
            .clicked) {
      form.rotate_page_choice = RotateScope::Selection;
    }
    if (ui::kit::inline_radio_option(app_.ui(), tr("From"), form.rotate_page_choice == RotateScope::Range, palette)
            .clicked) {
      form.rotate_page_choice = RotateScope::Range;
    }
    ImGui::SameLine();
    // Comes after the three scope options, so a click on one of them already counts for the flag
    // passed here.
    page_range_fields(app_.ui(), form.rotate_from_page, form.rotate_to_page, count,
                      form.rotate_page_choice == RotateScope::Range, palette.text);
    ui::kit::control_row_label(app_.ui(), tr("Rotate:"));
    byte_choice(app_.ui(), "Rotate:", form.rotate_parity, kParities);
    // The empty label starts a new row, which puts the orientation list under the parity list in
    // the controls column.
    ui::kit::control_row_label(app_.ui(), "");
    byte_choice(app_.ui(), "Orientation", form.rotate_orientation, kOrientations);
    ImGui::EndTable();
  }
  // Applied after both fields were drawn, so the range kept in the form is not reversed: from 5 to
  // 3 becomes 5 to 5.
  form.rotate_to_page = std::max(form.rotate_to_page, form.rotate_from_page);
  ui::kit::space_before_end_row(12);
  rotate_dialog_buttons(app_.ui(), outcome.rotate, outcome.close, width, palette);
}

// Works from the document and the target pages as they are when this runs, not as they were when
// the dialog opened.
void DocumentDialogsArea::rotate_pages_from_dialog() {
  const engine::DocumentSession* session = active_session();
  if (session == nullptr) return;
  std::vector<std::uint64_t> pages = forms_.rotation.pages(session->inspection.pages, app_.target_pages());
  // The filters can leave nothing, as with odd pages only and page 2 alone selected. The user is
  // then told so, and no edit without pages is made.
  if (pages.empty()) {
    app_.set_status(std::string(tr("No pages match those choices")));
    return;
  }
  (void)app_.apply_edit({engine::EditOperation::RotatePages{std::move(pages), forms_.rotation.rotate_degrees}});
}

}  // namespace quirelet::gui
