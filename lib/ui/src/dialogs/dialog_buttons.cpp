/*
 * Draws the button rows at the foot of dialogs and turns a click into an answer, a flag or an edit
 * operation. Rows built from a button list pass through right_to_left_buttons, which hands them to
 * the kit's end row and returns the index of the chosen button, so the order of each list decides
 * what a click means. Thin wrappers above it give that index its meaning for one kind of dialog,
 * and draw_dialog_footer picks the row by dialog kind. Flags passed by reference are set to true
 * and never cleared here, so callers must start them at false.
 */
#include "dialogs/dialog_buttons.hpp"

#include <imgui.h>

#include <string>
#include <vector>

#include "forms/field_copies.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

ui::kit::Response ok_button(ui::kit::Ui& ui, bool enabled, const ui::Palette& palette) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return ui::kit::dialog_button(ui, ui::tr("OK"), true, palette, options);
}

ui::kit::Response continue_button(ui::kit::Ui& ui, bool enabled, const ui::Palette& palette) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return ui::kit::dialog_button(ui, ui::tr("Continue"), true, palette, options);
}

// Copies each button into the kit's own row type in the same order. Callers compare the result
// with positions in their own list and take a negative value as no click, so the order must not
// change here.
int right_to_left_buttons(ui::kit::Ui& ui, std::span<const RowButton> buttons, float width, const ui::Palette& palette,
                          const std::function<void()>& leading) {
  std::vector<ui::kit::RowButton> row;
  row.reserve(buttons.size());
  for (const RowButton& b : buttons) {
    row.push_back({.label = b.label, .primary = b.primary, .enabled = b.enabled, .draw = b.draw});
  }
  return ui::kit::dialog_end_row(ui, row, width, palette, leading);
}

// Writes clicked only when a button was chosen; otherwise its earlier value stays. The result is
// the untranslated text, so callers can compare it whatever language is shown. It views the
// caller's characters, not the local vector, and stays valid as long as those do.
void button_row_buttons(ui::kit::Ui& ui, std::string_view primary, std::span<const std::string_view> secondary,
                        std::optional<std::string_view>& clicked, float width, const ui::Palette& palette) {
  std::vector<std::string_view> english{primary};
  english.insert(english.end(), secondary.begin(), secondary.end());
  std::vector<RowButton> buttons;
  buttons.reserve(english.size());
  // The primary text sits at index 0, ahead of the secondary ones. With primary "Save" and
  // secondary "Discard" and "Cancel", a chosen index of 2 reads back as "Cancel".
  for (std::size_t i = 0; i < english.size(); ++i) buttons.push_back({ui::tr(english[i]), i == 0, true});
  const int chosen = right_to_left_buttons(ui, buttons, width, palette);
  if (chosen >= 0) clicked = english[static_cast<std::size_t>(chosen)];
}

std::optional<std::string_view> dialog_action_row(ui::kit::Ui& ui, std::string_view primary,
                                                  std::span<const std::string_view> secondary, float width,
                                                  const ui::Palette& palette) {
  std::optional<std::string_view> clicked;
  button_row_buttons(ui, primary, secondary, clicked, width, palette);
  return clicked;
}

// The confirm text is translated here, so callers pass the English wording. Without a click the
// index matches neither 0 nor 1 and both answers are false.
ConfirmAnswer dialog_button_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, float width,
                                const ui::Palette& palette) {
  const RowButton buttons[] = {{ui::tr(confirm), true, enabled}, {ui::tr("Cancel"), false, true}};
  const int clicked = right_to_left_buttons(ui, buttons, width, palette);
  return {clicked == 0, clicked == 1};
}

ConfirmAnswer ok_cancel_row(ui::kit::Ui& ui, bool enabled, float width, const ui::Palette& palette) {
  const RowButton buttons[] = {{ui::tr("OK"), true, enabled, ok_button}, {ui::tr("Cancel"), false, true}};
  const int clicked = right_to_left_buttons(ui, buttons, width, palette);
  return {clicked == 0, clicked == 1};
}

// Unlike the overload that takes secondary texts, this one draws its pills itself, through the
// leading callback of an otherwise empty row, so the primary comes first and Cancel to its right.
// The primary text is drawn as given, while Cancel is translated here.
ConfirmAnswer dialog_action_row(ui::kit::Ui& ui, std::string_view primary, bool can_run, float width,
                                const ui::Palette& palette) {
  ConfirmAnswer answer;
  const auto left_to_right = [&] {
    ui::kit::WidgetOptions run;
    run.enabled = can_run;
    // The click counts only while can_run holds, whatever the widget reports when disabled.
    answer.confirmed = ui::kit::text_pill_button(ui, primary, true, palette, run).clicked && can_run;
    // Takes the spacing from a default kit button, so these pills follow the kit's gap if it
    // changes.
    ImGui::SameLine(0, ui::kit::RowButton{}.gap);
    answer.cancelled = ui::kit::text_pill_button(ui, ui::tr("Cancel"), false, palette).clicked;
  };
  (void)ui::kit::dialog_end_row(ui, {}, width, palette, left_to_right);
  return answer;
}

// Remove needs both conditions: with items selected but a total of 0 the button is still disabled.
void removal_button_row(ui::kit::Ui& ui, bool selected_have_items, std::uint64_t total_items, bool& remove,
                        bool& cancel, float width, const ui::Palette& palette) {
  const ConfirmAnswer answer = dialog_button_row(ui, "Remove", selected_have_items && total_items > 0, width, palette);
  if (answer.confirmed) remove = true;
  if (answer.cancelled) cancel = true;
}

// Either button closes the dialog, but only the confirming one sets confirmed, so the caller tells
// the two apart by that flag.
void confirm_close_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, bool& confirmed, bool& close,
                       float width, const ui::Palette& palette) {
  const ConfirmAnswer answer = dialog_button_row(ui, confirm, enabled, width, palette);
  if (answer.confirmed) confirmed = true;
  if (answer.confirmed || answer.cancelled) close = true;
}

void replace_pages_row(ui::kit::Ui& ui, bool enabled, bool& confirmed, bool& close, float width,
                       const ui::Palette& palette) {
  const ConfirmAnswer answer = ok_cancel_row(ui, enabled, width, palette);
  if (answer.confirmed) confirmed = true;
  if (answer.confirmed || answer.cancelled) close = true;
}

void extract_dialog_buttons(ui::kit::Ui& ui, bool& extract, bool& close, float width, const ui::Palette& palette) {
  confirm_close_row(ui, "Extract", true, extract, close, width, palette);
}

void rotate_dialog_buttons(ui::kit::Ui& ui, bool& rotate, bool& close, float width, const ui::Palette& palette) {
  confirm_close_row(ui, "OK", true, rotate, close, width, palette);
}

void summary_dialog_buttons(ui::kit::Ui& ui, bool& confirmed, bool& close, float width, const ui::Palette& palette) {
  confirm_close_row(ui, "Create PDF Comment Summary", true, confirmed, close, width, palette);
}

// Cancel sets close and leaves slot as it was. The operation is built only on the click that
// confirms, from the range values passed in that call, and replaces whatever slot held.
void duplicate_field_row(ui::kit::Ui& ui, const std::string& full_name, bool all_pages, std::uint64_t first,
                         std::uint64_t last, std::uint64_t page_count, std::optional<engine::EditOperation>& slot,
                         bool& close, float width, const ui::Palette& palette) {
  bool confirmed = false;
  replace_pages_row(ui, true, confirmed, close, width, palette);
  if (!confirmed) return;
  const DuplicateFieldForm chosen{full_name, first, last, all_pages};
  slot = engine::EditOperation::DuplicateField{full_name, chosen.pages(page_count)};
}

void ok_cancel_buttons(ui::kit::Ui& ui, bool& ok, bool& cancel, float width, const ui::Palette& palette,
                       const std::function<void()>& leading) {
  const RowButton buttons[] = {{ui::tr("OK"), true, true, ok_button}, {ui::tr("Cancel"), false, true}};
  const int clicked = right_to_left_buttons(ui, buttons, width, palette, leading);
  if (clicked == 0) ok = true;
  if (clicked == 1) cancel = true;
}

void audit_ok_row(ui::kit::Ui& ui, bool& ok, float width, const ui::Palette& palette) {
  const RowButton buttons[] = {{ui::tr("OK"), true, true}};
  if (right_to_left_buttons(ui, buttons, width, palette) == 0) ok = true;
}

// Must name the same kinds as the switch in draw_dialog_footer: a kind added only here would have
// a footer with nothing drawn in it.
bool has_dialog_footer(ModalDialog::Kind kind) noexcept {
  using Kind = ModalDialog::Kind;
  return kind == Kind::Properties || kind == Kind::About || kind == Kind::Shortcuts || kind == Kind::Split ||
         kind == Kind::NumberPages || kind == Kind::Recovery;
}

void draw_dialog_footer(ui::kit::Ui& ui, ModalDialog::Kind kind, const DialogFooterPlaces& places,
                        bool properties_differ, float width, const ui::Palette& palette) {
  using Kind = ModalDialog::Kind;
  const auto close_alone = [&] {
    const RowButton close[] = {{ui::tr("Close"), true, true}};
    if (right_to_left_buttons(ui, close, width, palette) == 0) places.close = true;
  };
  switch (kind) {
    case Kind::Split: {
      // Split can be confirmed only while a draft exists, so the move below has a value to hand
      // over.
      const ConfirmAnswer answer = dialog_button_row(ui, "Split", places.split_draft.has_value(), width, palette);
      if (answer.confirmed) places.split = std::move(places.split_draft);
      if (answer.confirmed || answer.cancelled) places.close = true;
      return;
    }
    case Kind::NumberPages:
      confirm_close_row(ui, "OK", true, places.number_pages, places.close, width, palette);
      return;
    case Kind::Properties:
      // With differences there is something to confirm or drop, hence OK and Cancel; without them
      // a lone Close is enough.
      if (properties_differ) {
        confirm_close_row(ui, "OK", true, places.properties, places.close, width, palette);
      } else {
        close_alone();
      }
      return;
    case Kind::Recovery: {
      const RowButton buttons[] = {{ui::tr("Recover"), true, true}, {ui::tr("Discard"), false, true}};
      const int clicked = right_to_left_buttons(ui, buttons, width, palette);
      // Closed without a choice, the copies stay and are offered again at the next start.
      if (clicked >= 0) {
        places.recovery = clicked == 0 ? RecoveryChoice::Recover : RecoveryChoice::Discard;
        places.close = true;
      }
      return;
    }
    case Kind::About:
    case Kind::Shortcuts: close_alone(); return;
    default: return;
  }
}

void page_range_fields(ui::kit::Ui& ui, std::uint64_t& from, std::uint64_t& to, std::uint64_t count, bool enabled,
                       ui::Rgba of_colour) {
  ui::kit::WidgetOptions range;
  range.enabled = enabled;
  {
    // The inner scope ends the disabled state after the second field, so the page total below is
    // drawn outside it in its own colour.
    const ui::kit::DisabledGuard off(!enabled);
    // ImGui applies this width to the next item only, so it is set again before the second field.
    ImGui::SetNextItemWidth(80);
    (void)ui::kit::number_field(ui, ui::tr("From page"), from, 1, count, range);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ui::kit::label(ui, ui::tr("to"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    (void)ui::kit::number_field(ui, ui::tr("To page"), to, 1, count, range);
  }
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(of_colour));
  // A count of 12 fills the translated pattern to read "of 12"; translating the whole pattern lets
  // a language place the number elsewhere.
  ui::kit::label(ui, ui::fill_placeholders(ui::tr("of {name}"), {{"name", std::to_string(count)}}));
}

}  // namespace quirelet::gui
