#pragma once
// Dialog button rows laid out from the right edge: the first button given is the rightmost and
// the primary one.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dialogs/dialog_state.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct RowButton {
  std::string_view label;
  bool primary = false;
  bool enabled = true;
  // A named button that draws itself (`ok_button`, `continue_button`); else a plain dialog button.
  ui::kit::Response (*draw)(ui::kit::Ui& ui, bool enabled, const ui::Palette& palette) = nullptr;
};

// The primary "OK" and "Continue" buttons, drawn disabled (and never clicked) unless `enabled`.
ui::kit::Response ok_button(ui::kit::Ui& ui, bool enabled, const ui::Palette& palette);
ui::kit::Response continue_button(ui::kit::Ui& ui, bool enabled, const ui::Palette& palette);

// Draws the buttons right to left on one line ending at the content's right edge, `width` points
// from the line start; gives the index of the button clicked, or -1.
// `leading` draws what opens the same row on its left.
int right_to_left_buttons(ui::kit::Ui& ui, std::span<const RowButton> buttons, float width, const ui::Palette& palette,
                          const std::function<void()>& leading = {});

// The row that closes Preferences and the scripts dialogs: the primary button at the right end,
// the secondary ones to its left in their order, each label shown translated.
// `button_row_buttons` draws them and puts the English label of the one clicked this frame into
// `clicked`; `dialog_action_row` gives it back. The review dialogs' row of the same name below
// takes a flag where this one takes labels.
void button_row_buttons(ui::kit::Ui& ui, std::string_view primary, std::span<const std::string_view> secondary,
                        std::optional<std::string_view>& clicked, float width, const ui::Palette& palette);
[[nodiscard]] std::optional<std::string_view> dialog_action_row(ui::kit::Ui& ui, std::string_view primary,
                                                                std::span<const std::string_view> secondary,
                                                                float width, const ui::Palette& palette);

struct ConfirmAnswer {
  bool confirmed = false;
  bool cancelled = false;
};
// The usual row: the confirming button (primary, rightmost) and "Cancel". `confirm` is the
// English label, translated here; `enabled` greys it for the dialogs that confirm only valid input.
ConfirmAnswer dialog_button_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, float width,
                                const ui::Palette& palette);

// The review dialogs' row, from the left edge: the primary button (enabled while it can run),
// then "Cancel".
ConfirmAnswer dialog_action_row(ui::kit::Ui& ui, std::string_view primary, bool can_run, float width,
                                const ui::Palette& palette);

// "Remove" (primary, enabled while some selected row has items and there are items at all) and
// "Cancel", each setting its flag when clicked.
void removal_button_row(ui::kit::Ui& ui, bool selected_have_items, std::uint64_t total_items, bool& remove,
                        bool& cancel, float width, const ui::Palette& palette);
// The confirming button (primary, English label, enabled while `enabled`) and "Cancel": the first
// sets `confirmed` and `close`, Cancel only `close`.
void confirm_close_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, bool& confirmed, bool& close,
                       float width, const ui::Palette& palette);
// `ok_button` (enabled while `enabled`) and "Cancel".
ConfirmAnswer ok_cancel_row(ui::kit::Ui& ui, bool enabled, float width, const ui::Palette& palette);
// "OK" (primary, enabled while confirming is allowed) and "Cancel": OK sets `confirmed` and
// `close`, Cancel only `close`. The Replace Pages dialog ends with it.
void replace_pages_row(ui::kit::Ui& ui, bool enabled, bool& confirmed, bool& close, float width,
                       const ui::Palette& palette);
// The Duplicate Field dialog's "OK" and "Cancel". OK puts the copy of `full_name` onto every page,
// or onto pages `first` … `last` (1-based) within the document's `page_count`, into `slot` and
// sets `close`; Cancel only sets `close`.
void duplicate_field_row(ui::kit::Ui& ui, const std::string& full_name, bool all_pages, std::uint64_t first,
                         std::uint64_t last, std::uint64_t page_count, std::optional<engine::EditOperation>& slot,
                         bool& close, float width, const ui::Palette& palette);
// The Extract Pages dialog's "Extract" and "Cancel".
void extract_dialog_buttons(ui::kit::Ui& ui, bool& extract, bool& close, float width, const ui::Palette& palette);
// The Rotate Pages dialog's "OK" and "Cancel".
void rotate_dialog_buttons(ui::kit::Ui& ui, bool& rotate, bool& close, float width, const ui::Palette& palette);
// The comment summary dialog's "Create PDF Comment Summary" and "Cancel".
void summary_dialog_buttons(ui::kit::Ui& ui, bool& confirmed, bool& close, float width, const ui::Palette& palette);
// "OK" (primary, rightmost) and "Cancel" to its left, each setting its flag when clicked; `leading`
// draws what opens the same row on its left.
void ok_cancel_buttons(ui::kit::Ui& ui, bool& ok, bool& cancel, float width, const ui::Palette& palette,
                       const std::function<void()>& leading = {});
// "OK" alone; sets `ok` when clicked.
void audit_ok_row(ui::kit::Ui& ui, bool& ok, float width, const ui::Palette& palette);

// Where the shared footer writes what its buttons decided: fields of the frame's outcome.
struct DialogFooterPlaces {
  RecoveryChoice& recovery;
  bool& close;
  bool& number_pages;
  std::optional<SplitRequest>& split_draft;
  std::optional<SplitRequest>& split;
  bool& properties;
};
// The kinds whose closing row the host draws after the body, the same row for each of them.
[[nodiscard]] bool has_dialog_footer(ModalDialog::Kind kind) noexcept;
// That row for `kind`: "Split" takes the drafted request, "OK" of Number pages and of Document
// Properties confirm, "Recover"/"Discard" decide the recovery offer; Document Properties with
// nothing to apply, About and Keyboard shortcuts end with "Close" alone.
void draw_dialog_footer(ui::kit::Ui& ui, ModalDialog::Kind kind, const DialogFooterPlaces& places,
                        bool properties_differ, float width, const ui::Palette& palette);

// On the current line: the page-number fields "From page" and "To page", each kept in 1 … `count`,
// with "to" between them and "of {count}" after them in `of_colour`; `enabled` switches the fields
// and the word between them.
void page_range_fields(ui::kit::Ui& ui, std::uint64_t& from, std::uint64_t& to, std::uint64_t count, bool enabled,
                       ui::Rgba of_colour);

}  // namespace quirelet::gui
