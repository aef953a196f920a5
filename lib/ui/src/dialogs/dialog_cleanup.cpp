// The Remove hidden information and Sanitize document dialogs; each confirms by handing its own
// kind to the hub, which applies the edit and tells the result.
#include <imgui.h>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Draws one label in the given colour. The guard holds the text colour only until the function
// returns, so whatever is drawn next has its former colour again.
void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// Turns a button row's answer into requests on the outcome; no edit is made while drawing.
// Confirming records the dialog being shown, whose kind later selects the case in
// `apply_confirmed_cleanup`. Both buttons ask to close, and with neither clicked the outcome stays
// as it was.
void confirm_with(DialogOutcome& outcome, const ConfirmAnswer& answer) {
  if (answer.confirmed) outcome.confirmed = outcome.shown;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

}  // namespace

void DocumentDialogsArea::draw_remove_hidden_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  tinted(app_.ui(), tr("Select the items to remove from this document."), palette.text_secondary);
  ui::kit::space_between(8);
  if (ImGui::BeginTable("hidden-info", 2)) {
    ImGui::TableSetupColumn("category", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("count", ImGuiTableColumnFlags_WidthFixed, 90);
    // The rows are taken by reference because the check box writes `selected` straight into the
    // form, which carries the choice from one frame to the next.
    for (HiddenInfoChoice& row : forms_.hidden_info_choices) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ui::kit::WidgetOptions options;
      // A category with nothing found cannot be ticked. `hidden_info_choices` starts such a row
      // unselected, so it stays that way.
      options.enabled = row.count > 0;
      (void)ui::kit::check_box(app_.ui(), tr(redact::hidden_info_category_label(row.category)), row.selected, options);
      ImGui::TableNextColumn();
      const std::string count = row.count == 0 ? std::string(tr("None found")) : std::to_string(row.count);
      // Right-aligns the count: 90 repeats the fixed width of the "count" column, so text 20
      // points wide starts 70 points in. The two numbers have to change together.
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 90 - ImGui::CalcTextSize(count.c_str()).x);
      // On the text line of the check box's label beside it.
      ImGui::AlignTextToFramePadding();
      tinted(app_.ui(), count, palette.text_secondary);
    }
    ImGui::EndTable();
  }
  ui::kit::space_between(6);
  tinted(app_.ui(), tr("Form fields are flattened: their values stay visible. Saving rewrites the whole file."),
         palette.text_weak);
  ui::kit::space_before_end_row(12);
  std::uint64_t items = 0;
  // Sums all rows, ticked or not. The button row also gets `removal_allowed`, which looks at the
  // ticked rows only.
  for (const HiddenInfoChoice& row : forms_.hidden_info_choices) items += row.count;
  ConfirmAnswer answer;
  removal_button_row(app_.ui(), removal_allowed(forms_.hidden_info_choices), items, answer.confirmed, answer.cancelled,
                     width, palette);
  confirm_with(outcome, answer);
}

void DocumentDialogsArea::draw_sanitize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::label(app_.ui(),
                 tr("Sanitizing removes hidden information from the document: metadata, file attachments, "
                    "comments, form fields (flattened), hidden text and layers, bookmarks, links, actions and "
                    "scripts, and private application data."));
  ui::kit::space_between(4);
  (void)ui::kit::small_label(
      app_.ui(), tr("Save the document afterwards; saving rewrites the whole file so nothing removed stays in it."),
      palette.text_secondary);
  ui::kit::space_before_end_row(12);
  // "Sanitize" is passed in English because the row translates it; wrapping it in `tr` here would
  // translate it twice.
  confirm_with(outcome, dialog_button_row(app_.ui(), "Sanitize", true, width, palette));
}

// Applies the edit for a dialog confirmed through `confirm_with`; other kinds change nothing. The
// removal and its notice both read the rows still held in the form, and a status is set only when
// `apply_edit` reports success.
void DocumentDialogsArea::apply_confirmed_cleanup(ModalDialog confirmed) {
  using Kind = ModalDialog::Kind;
  switch (confirmed.kind) {
    case Kind::RemoveHidden:
      if (app_.apply_edit(
              {engine::EditOperation::RemoveHiddenInformation{removal_categories(forms_.hidden_info_choices)}})) {
        app_.set_status(removal_notice(forms_.hidden_info_choices));
      }
      return;
    case Kind::Sanitize:
      if (app_.apply_edit({engine::EditOperation::SanitizeDocument{}})) {
        app_.set_status(std::string(tr("Document sanitized. Save to finish: saving rewrites the whole file.")));
      }
      return;
    default: return;
  }
}

}  // namespace quirelet::gui
