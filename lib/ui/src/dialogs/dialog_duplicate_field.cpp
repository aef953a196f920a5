// The Duplicate Field dialog: which pages a copy of the field goes to; OK has the hub copy it.
#include <imgui.h>

#include <algorithm>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/page_files_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

using ui::fill_placeholders;
using ui::tr;

namespace {

// "From" with the first and last page of `count`, editable only while "From" is chosen.
void duplicate_page_range_row(ui::kit::Ui& ui, const ui::Palette& palette, DuplicateFieldForm& form,
                              std::uint64_t count) {
  // Both radio buttons show the one flag `duplicate_all_pages`, this one inverted, so exactly one
  // of them is ever chosen.
  if (ui::kit::radio_option(ui, tr("From"), !form.duplicate_all_pages, palette).clicked)
    form.duplicate_all_pages = false;
  ImGui::SameLine();
  ui::kit::WidgetOptions range;
  // Read after the radio button has been handled, so a click on "From" enables the fields in the
  // same frame.
  range.enabled = !form.duplicate_all_pages;
  (void)ui::kit::number_field(ui, tr("From page"), form.duplicate_from_page, 1, count, range);
  ImGui::SameLine();
  ui::kit::label(ui, tr("to"));
  ImGui::SameLine();
  (void)ui::kit::number_field(ui, tr("To page"), form.duplicate_to_page, 1, count, range);
  ImGui::SameLine();
  // The guard lasts to the end of the function, so it is created after the other labels and mutes
  // only the "of" text.
  const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
  ui::kit::label(ui, fill_placeholders(tr("of {name}"), {{"name", std::to_string(count)}}));
}

}  // namespace

void PageFilesArea::open_duplicate_field_dialog(std::string field_name) {
  const engine::DocumentSession* session = active_document() ? app_.engine().find(*active_document()) : nullptr;
  if (session == nullptr) return;
  // The form is filled before the dialog opens, because drawing closes the dialog at once when no
  // field name is set.
  duplicate_field_.open_for(std::move(field_name), session->inspection.pages.size());
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::DuplicateField));
}

void PageFilesArea::draw_duplicate_field_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  DuplicateFieldForm& form = duplicate_field_;
  const engine::DocumentSession* session = active_document() ? app_.engine().find(*active_document()) : nullptr;
  // The name and the session are checked again every frame, since either may be gone by now; in
  // that case the dialog asks to close and draws nothing.
  if (!form.duplicate_field_name || session == nullptr) {
    outcome.close = true;
    return;
  }
  // An empty page list counts as 1 here so that the fields' range 1 to `count` is never reversed.
  // The button row below gets the real page count instead.
  const std::uint64_t count = std::max<std::uint64_t>(session->inspection.pages.size(), 1);
  ui::kit::label(app_.ui(),
                 fill_placeholders(tr("Duplicate \"{name}\" onto:"), {{"name", *form.duplicate_field_name}}));
  if (ui::kit::radio_option(app_.ui(), tr("All pages"), form.duplicate_all_pages, palette).clicked)
    form.duplicate_all_pages = true;
  duplicate_page_range_row(app_.ui(), palette, form, count);
  // Runs after both fields are drawn and before the buttons read them, so OK never sees a reversed
  // range: from 5 and to 3 becomes 5 to 5. Raising the first page pulls the last one along.
  form.duplicate_to_page = std::max(form.duplicate_to_page, form.duplicate_from_page);
  ui::kit::space_before_end_row(12);
  duplicate_field_row(app_.ui(), *form.duplicate_field_name, form.duplicate_all_pages, form.duplicate_from_page,
                      form.duplicate_to_page, session->inspection.pages.size(), outcome.duplicate_field, outcome.close,
                      width, palette);
}

void PageFilesArea::apply_duplicate_field(const engine::EditOperation& copies) {
  // Clearing the name first does not disturb the edit: `copies` is the finished operation held by
  // the outcome, not a view into this form. The name is cleared whether or not the edit is
  // accepted.
  duplicate_field_.duplicate_field_name.reset();
  (void)app_.apply_edit(copies);
}

}  // namespace quirelet::gui
