// The Protect Using Password dialog: the mode, the two password fields with the strength rating,
// the advanced options and the Apply row; after the frame the hub has the form become the edit.
#include <imgui.h>

#include <array>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// Compatibility levels as the list shows them, top to bottom.
constexpr std::array<std::uint8_t, 4> kLevelOrder = {3, 2, 1, 0};
// Indexed by the compatibility code, not by list position: code 0 is 40-bit RC4 and code 3 is
// 256-bit AES. kLevelOrder alone decides what the list shows first, so moving a text here would
// change which level a stored code names.
constexpr std::array<const char*, 4> kLevelLabels = {
    "Acrobat 3.0 and later (40-bit RC4)", "Acrobat 5.0 and later (128-bit RC4)", "Acrobat 7.0 and later (128-bit AES)",
    "Acrobat X and later (256-bit AES)"};
constexpr std::array<const char*, 3> kPrinting = {"None", "Low Resolution (150 dpi)", "High Resolution"};
// The position of a text is the code kept in `form.changes`, so a new choice in the middle would
// shift the meaning of the codes after it.
constexpr std::array<const char*, 5> kChanges = {
    "None", "Inserting, deleting, and rotating pages", "Filling in form fields and signing existing signature fields",
    "Commenting, filling in form fields, and signing existing signature fields", "Any except extracting pages"};

template <std::size_t N>
std::vector<std::string> translated(const std::array<const char*, N>& texts) {
  std::vector<std::string> out;
  for (const char* text : texts) out.emplace_back(tr(text));
  return out;
}

// A line in its own colour, face and size.
void coloured_label(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour, std::string_view family, float size) {
  // Both guards hold until the function returns, so the face and the ink apply to this one label
  // and what is drawn next has its former look back.
  const ui::kit::FontScope face(ui, family, size);
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// A choice among labels shown in `order` (codes), writing the chosen code.
void choice_list_popup(ui::kit::Ui& ui, std::string_view name, std::uint8_t& code, std::span<const std::uint8_t> order,
                       std::span<const std::string> labels_by_code) {
  std::vector<std::string> items;
  // Stays empty when `code` is not among `order`; the list then opens with no row marked.
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Labels are looked up by code while rows follow `order`. Indexing is unchecked, so `code`
    // itself and the codes in `order` must be below the number of labels.
    items.push_back(labels_by_code[order[i]]);
    if (order[i] == code) current = i;
  }
  std::size_t picked = 0;
  // `picked` is a row and has to go back through `order` to become a code: with kLevelOrder, row 1
  // shows label 2 and stores code 2, while row 0 stores code 3. Without a change `code` is left as
  // it was.
  if (ui::kit::choice_box(ui, name, labels_by_code[code], items, current, picked, 300).changed) code = order[picked];
}

// The label above a masked entry 290 points wide.
void labelled_password_field(ui::kit::Ui& ui, std::string_view label, std::string_view id, std::string& text) {
  ui::kit::label(ui, label);
  ui::kit::TextFieldOptions options;
  options.password = true;
  options.width = 290;
  (void)ui::kit::text_field(ui, id, text, options);
}

// Leaves the other widget options at their defaults.
ui::kit::WidgetOptions enabled_if(bool enabled) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return options;
}

// The two-column grid of the advanced options: 12 points between the columns, 8 between rows.
void protection_advanced_grid(ui::kit::Ui& ui, PasswordProtectionForm& form, const ui::Palette& palette) {
  // Padding is added on both sides of a cell, so 6 and 4 give the gaps of 12 and 8.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(6, 4));
  // EndTable may be called only after BeginTable returned true, which is why the rows and EndTable
  // all sit inside this branch.
  if (ImGui::BeginTable("protect-advanced", 2)) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, 110);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
    ui::kit::control_row_label(ui, tr("Compatibility"));
    const auto levels = translated(kLevelLabels);
    // A level picked here is written to the form at once, so the metadata choice below is enabled
    // or disabled by it in the same frame.
    choice_list_popup(ui, tr("Compatibility"), form.compatibility, kLevelOrder, levels);
    ui::kit::control_row_label(ui, tr("Encrypt"), ui::kit::kRadioOptionHeight);
    // The two options are the two values of one bool, so exactly one of them is marked; clicking
    // the marked one changes nothing.
    if (ui::kit::radio_option(ui, tr("All document contents"), form.encrypt_metadata, palette).clicked) {
      form.encrypt_metadata = true;
    }
    // Leaving the metadata out can be chosen from code 2 up, which are the two AES levels; with
    // the RC4 levels, codes 0 and 1, the option is shown disabled.
    if (ui::kit::radio_option(ui, tr("All document contents except metadata"), !form.encrypt_metadata, palette,
                              enabled_if(form.compatibility >= 2))
            .clicked) {
      form.encrypt_metadata = false;
    }
    // The permissions are offered only when the password guards editing. Hiding the rows does not
    // clear them: the form keeps the choices, and they show again when the mode returns to
    // Editing.
    if (!form.require_for_viewing) {
      // For these two lists row and code are the same number, unlike the compatibility list.
      constexpr std::array<std::uint8_t, 3> printing_order = {0, 1, 2};
      constexpr std::array<std::uint8_t, 5> changes_order = {0, 1, 2, 3, 4};
      ui::kit::control_row_label(ui, tr("Printing allowed"));
      // The vector made by `translated` lives until the call ends, which is long enough for the
      // span taken of it.
      choice_list_popup(ui, tr("Printing allowed"), form.printing, printing_order, translated(kPrinting));
      ui::kit::control_row_label(ui, tr("Changes allowed"));
      choice_list_popup(ui, tr("Changes allowed"), form.changes, changes_order, translated(kChanges));
      ImGui::TableNextRow();
      // The first call enters the label column, which stays empty, and the second the controls
      // column, so that the check boxes line up with the controls above.
      ImGui::TableNextColumn();
      ImGui::TableNextColumn();
      (void)ui::kit::check_box(ui, tr("Enable copying of text, images, and other content"), form.allow_copying);
      (void)ui::kit::check_box(ui, tr("Enable text access for screen reader devices for the visually impaired"),
                               form.allow_screen_readers);
    }
    ImGui::EndTable();
  }
}

// Apply (primary, only with usable passwords) and Cancel, right to left; both close the dialog.
void protection_button_row(ui::kit::Ui& ui, bool can_apply, float width, const ui::Palette& palette,
                           DialogOutcome& outcome) {
  // A click only sets flags in `outcome`; the edit is not made while the dialog is being drawn.
  confirm_close_row(ui, "Apply", can_apply, outcome.protect, outcome.close, width, palette);
}

}  // namespace

// Widgets write straight into the form, so the order matters: the passwords and options come
// before the check for a problem, and the Apply row comes last, so that it judges what was entered
// in this same frame.
void DocumentDialogsArea::draw_protect_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  PasswordProtectionForm& form = forms_.protection;
  ui::kit::label(app_.ui(), tr("Requires user to enter a password for:"));
  if (ui::kit::radio_option(app_.ui(), tr("Viewing"), form.require_for_viewing, palette).clicked) {
    form.require_for_viewing = true;
  }
  if (ui::kit::radio_option(app_.ui(), tr("Editing"), !form.require_for_viewing, palette).clicked) {
    form.require_for_viewing = false;
  }
  ImGui::Spacing();
  labelled_password_field(app_.ui(), tr("Type Password"), "protect-pw", form.password);
  // An empty entry gets no rating; otherwise the strength is worked out again in each frame from
  // the text as it stands.
  if (!form.password.empty()) {
    const StrengthLook look = strength_look(password_strength(form.password));
    coloured_label(app_.ui(), ui::fill_placeholders(tr("Strength: {s}"), {{"s", tr(look.word)}}),
                   {look.r, look.g, look.b, 255}, ui::kMediumFamily, 11.5F);
  }
  labelled_password_field(app_.ui(), tr("Re-type Password"), "protect-pw2", form.password_again);
  ImGui::Spacing();
  // The text is built before the button handles its click, so a click opens or closes the section
  // in this frame and the chevron turns in the next.
  const std::string advanced =
      ui::fill_placeholders(tr("Advanced Options {chevron}"), {{"chevron", form.advanced_open ? "\u2303" : "\u2304"}});
  {
    const ui::kit::FontScope face(app_.ui(), ui::kSemiboldFamily, 13);
    if (ui::kit::button(app_.ui(), advanced).clicked) form.advanced_open = !form.advanced_open;
  }
  if (form.advanced_open) {
    protection_advanced_grid(app_.ui(), form, palette);
    // Runs after the grid so that it sees the level and the metadata choice as they were picked in
    // this frame.
    keep_metadata_rule(form);
  }
  const std::optional<std::string> problem = password_problem(form);
  // With both entries empty the problem is not written out, so an untouched form shows no
  // complaint; it still disables Apply below.
  if (problem && (!form.password.empty() || !form.password_again.empty())) {
    coloured_label(app_.ui(), tr(*problem), palette.text_secondary, ui::shell::kProportionalFamily, 12);
  }
  coloured_label(
      app_.ui(),
      tr(form.require_for_viewing ? "Anyone opening the document will need this password. It's applied when you save."
                                  : "The document opens without a password; this password is needed to change the "
                                    "restrictions. It's applied when you save."),
      palette.text_weak, ui::shell::kProportionalFamily, 11.5F);
  ImGui::Spacing();
  protection_button_row(app_.ui(), !problem, width, palette, outcome);
}

void DocumentDialogsArea::apply_protection() {
  // The form is reset, and the status shown, only once the edit is accepted. After a refusal the
  // entries stay in the form.
  if (app_.apply_edit(forms_.protection.to_operation())) {
    forms_.protection.reset();
    app_.set_status(std::string(tr("Password protection will be applied when you save")));
  }
}

}  // namespace quirelet::gui
