// The Print dialog: the printer and copies grid, the pages to print, page sizing and handling,
// comments and forms, and the preview; its primary button builds the print-ready PDF.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "app/save_preset.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "page_dialogs/print_area.hpp"
#include "page_dialogs/print_paper.hpp"
#include "page_dialogs/print_preview.hpp"
#include "page_dialogs/printer_properties_panel.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/print/print_options.hpp"
#include "quirelet/print/printer.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

// Width in points reserved for the left column. print_settings_column holds the column open to it,
// printer_properties_panel is drawn to it, and the cut-and-stack note wraps at it, so a change
// moves all three together.
constexpr float kSettingsWidth = 470;
// The printer grid: 10 points between its columns and 8 between its rows.
constexpr float kGridColumnGap = 10;
constexpr float kGridRowGap = 8;
// The lookup keys that grid_control_offset measures. They must match the texts passed to
// grid_label: a grid row whose label is absent here is not measured, and a longer translation of
// it would run into its control.
constexpr std::array<std::string_view, 4> kGridLabels = {"Printer:", "Copies:", "Two-sided:", "Paper:"};
// The scale and overlap fields move one unit per point of pointer movement.
constexpr ui::kit::DragSpeed kOneUnitDrag{1.0F};

// Where the printer grid's controls start, from the column's left edge: past its widest
// translated label.
float grid_control_offset() {
  float widest = 0;
  for (const std::string_view label : kGridLabels) {
    const std::string_view text = tr(label);
    // The end pointer is passed because a string_view need not be null-terminated.
    widest = std::max(widest, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
  }
  // Rounded up to a whole point before the gap is added: a widest label of 61.3 gives 62 + 10 =
  // 72.
  return std::ceil(widest) + kGridColumnGap;
}

// SameLine with an offset counts from the left edge of the group, not from the end of the label,
// which is what lines the controls up in one column whatever the label's length.
void grid_label(ui::kit::Ui& ui, std::string_view text, float control_x) {
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, tr(text));
  ImGui::SameLine(control_x);
}

// Leaves the cursor on the label's row, so the caller has to draw the control it names next.
void inline_label(ui::kit::Ui& ui, std::string_view text) {
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, tr(text));
  ImGui::SameLine();
}

// A combo box over translated labels whose value is the label's position; a value past the end
// shows the last label.
template <class Value>
void choice_list(ui::kit::Ui& ui, std::string_view name, Value& value, std::span<const std::string_view> labels,
                 float width) {
  std::vector<std::string> items;
  for (const std::string_view label : labels) items.emplace_back(tr(label));
  // At least one label is required, since the size minus one would wrap around on an empty list.
  // With four labels a value of 7 is shown as position 3.
  const std::size_t current = std::min<std::size_t>(static_cast<std::size_t>(value), items.size() - 1);
  std::size_t picked = 0;
  // The value is written only on a change, so one past the end is displayed as the last label but
  // stays stored until the user picks something.
  if (ui::kit::choice_box(ui, tr(name), items[current], items, current, picked, width).changed) {
    value = static_cast<Value>(picked);
  }
}

// One of several options side by side on one row.
bool row_radio(ui::kit::Ui& ui, std::string_view label, bool selected, const ui::Palette& palette) {
  // Only reports the click; the caller writes the choice to its own field, which is what keeps the
  // options exclusive.
  return ui::kit::inline_radio_option(ui, tr(label), selected, palette).clicked;
}

// The printers by name, the default one marked, then "Save as PDF"; a choice sets the printer.
void printer_combo(ui::kit::Ui& ui, PrintDialogState& state) {
  std::vector<std::string> items;
  for (const PrinterEntry& entry : state.printers) {
    // The default mark is part of the shown text only. The state keeps the plain name, so
    // comparisons and the preferences call never see the translated suffix.
    items.push_back(entry.is_default ? fill_placeholders(tr("{name} (default)"), {{"name", entry.name}}) : entry.name);
  }
  items.emplace_back(tr("Save as PDF"));
  // Starts at the index of the "Save as PDF" entry, which follows the printers: with two printers
  // that is 2. An empty state.printer equals no name in the loop and so stays there.
  std::optional<std::size_t> marked = state.printers.size();
  for (std::size_t i = 0; i < state.printers.size(); ++i) {
    if (state.printer == state.printers[i].name) marked = i;
  }
  std::size_t picked = 0;
  const std::string shown = state.printer ? *state.printer : std::string(tr("Save as PDF"));
  if (ui::kit::choice_box(ui, tr("Printer:"), shown, items, marked, picked, 260).changed) {
    // An index past the printers is the "Save as PDF" entry and empties the optional. That empty
    // value is how the Properties button, the primary button's label and print_from_dialog
    // recognise saving.
    state.printer = picked < state.printers.size() ? std::optional(state.printers[picked].name) : std::nullopt;
  }
}

void printer_settings_grid(ui::kit::Ui& ui, PrintDialogState& state) {
  const float control_x = grid_control_offset();
  // The guard lasts until the function returns, so the tighter row gap covers every grid row and
  // none of the sections drawn after it.
  const ui::kit::StyleVarGuard rows(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kGridRowGap));
  grid_label(ui, "Printer:", control_x);
  // Taken before the combo is drawn, so that a printer picked in this very frame is noticed by the
  // comparison further down.
  const std::optional<std::string> before = state.printer;
  printer_combo(ui, state);
  ImGui::SameLine();
  ui::kit::WidgetOptions properties;
  properties.enabled = state.printer.has_value();
  const ui::kit::Response pressed = ui::kit::button(ui, tr("Properties\u2026"), properties);
  const std::string_view what =
      tr("Opens the printer driver's preferences. They are saved for every print from this computer; the copies, "
         "two-sided, grayscale and paper chosen here still apply.");
  // The button is off while "Save as PDF" is chosen, which is always the case here: its hover
  // text still says what it would do.
  if (properties.enabled) {
    ui::kit::hover_text(ui, pressed, what);
  } else {
    ui::kit::disabled_hover_text(ui, pressed, what);
  }
  // The optional is tested again before it is dereferenced, because the enabled flag affects only
  // how the button behaves.
  if (pressed.clicked && state.printer) {
    const auto opened = print::open_printer_preferences(*state.printer);
    // A successful opening also clears the message left by an earlier failed one.
    state.preferences_error = opened ? std::nullopt : std::optional(opened.error().fmt());
  }
  // The options panel and the error message belong to the printer they were opened for, so
  // choosing another one, or "Save as PDF", closes the panel and drops the message.
  if (state.printer != before) {
    state.show_printer_options = false;
    state.preferences_error.reset();
  }

  grid_label(ui, "Copies:", control_x);
  // The number field edits 64 bits while the state holds 32, hence the local copy. Clamping first
  // turns a stored 0 into 1 before it is shown.
  std::uint64_t copies = std::clamp<std::uint32_t>(state.copies, 1, kHighestCopies);
  (void)ui::kit::number_field(ui, tr("Copies:"), copies, 1, kHighestCopies);
  // Written back on every frame, not just after an edit, so a stored count outside the limits is
  // corrected as soon as the row is drawn.
  state.copies = static_cast<std::uint32_t>(copies);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Collate"), state.collate);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Print in grayscale"), state.grayscale);

  grid_label(ui, "Two-sided:", control_x);
  // The position in this list is the value stored in two_sided, so reordering the labels changes
  // what a stored setting means.
  static constexpr std::string_view kTwoSided[] = {"Off", "Flip on long edge", "Flip on short edge"};
  choice_list(ui, "Two-sided:", state.two_sided, kTwoSided, 160);

  grid_label(ui, "Paper:", control_x);
  std::vector<std::string> papers;
  // Paper names are shown untranslated and in the order of print::paper_sizes, because state.paper
  // is an index into that table.
  for (const print::PaperSize& paper : print::paper_sizes) papers.emplace_back(paper.name);
  // An index past the table shows the last paper without altering the state. The table must have
  // at least one entry for the subtraction to hold.
  const std::size_t paper = std::min(state.paper, papers.size() - 1);
  std::size_t picked_paper = 0;
  if (ui::kit::choice_box(ui, tr("Paper:"), papers[paper], papers, paper, picked_paper, 160).changed) {
    state.paper = picked_paper;
  }
}

void pages_section(ui::kit::Ui& ui, PrintDialogState& state, std::uint64_t page_count, const ui::Palette& palette) {
  ui::kit::section_heading(ui, "Pages to Print", palette);
  static constexpr std::array<std::pair<std::string_view, PrintPageChoice>, 3> kChoices = {
      {{"All", PrintPageChoice::All}, {"Current page", PrintPageChoice::Current}, {"Pages", PrintPageChoice::Range}}};
  // One row: the three choices, then the range they name last.
  for (const auto& [label, choice] : kChoices) {
    // "All" opens the row; the other choices continue it.
    if (choice != PrintPageChoice::All) ImGui::SameLine();
    if (row_radio(ui, label, state.page_choice == choice, palette)) state.page_choice = choice;
  }
  ImGui::SameLine();
  ui::kit::TextFieldOptions range;
  // The hint spells out the whole document: 12 pages give "1-12".
  range.hint = "1-" + std::to_string(page_count);
  // Choosing another option only disables the field. The typed range stays in range_text and is
  // there again when "Pages" is chosen.
  range.enabled = state.page_choice == PrintPageChoice::Range;
  range.width = 110;
  (void)ui::kit::text_field(ui, tr("Pages to print"), state.range_text, range);
  // This choice is offered only when the state holds selected pages, and its label carries their
  // number, as in "Selected pages (3)".
  if (!state.selected_pages.empty()) {
    const std::string label =
        std::string(tr("Selected pages")) + " (" + std::to_string(state.selected_pages.size()) + ")";
    if (ui::kit::radio_option(ui, label, state.page_choice == PrintPageChoice::Selected, palette).clicked) {
      state.page_choice = PrintPageChoice::Selected;
    }
  }
  inline_label(ui, "More options:");
  // The position is the stored value, so odd is 1 and even is 2 here. The page range chooser of
  // the other dialogs has them the other way round, with Even = 1 in PageRangeSubset, so the two
  // values must not be exchanged directly.
  static constexpr std::string_view kSubsets[] = {"All pages in range", "Odd pages only", "Even pages only"};
  choice_list(ui, "More options:", state.subset, kSubsets, 150);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Reverse pages"), state.reverse);
}

void size_rows(ui::kit::Ui& ui, PrintDialogState& state, const ui::Palette& palette) {
  using Kind = SizeMode::Kind;
  static constexpr std::array<std::pair<std::string_view, Kind>, 3> kSizes = {
      {{"Fit", Kind::Fit}, {"Actual size", Kind::Actual}, {"Shrink oversized pages", Kind::Shrink}}};
  for (const auto& [label, kind] : kSizes) {
    if (kind != Kind::Fit) ImGui::SameLine();
    // Replaces the whole size mode but leaves custom_scale alone, so the percentage survives a
    // switch to "Fit" and back.
    if (row_radio(ui, label, state.size_mode.kind == kind, palette)) state.size_mode = SizeMode{kind};
  }
  if (row_radio(ui, "Custom scale:", state.size_mode.kind == Kind::Custom, palette)) {
    // The percentage kept in custom_scale goes into the size mode at the moment of the click.
    state.size_mode = SizeMode{Kind::Custom, state.custom_scale};
  }
  ImGui::SameLine();
  ui::kit::WidgetOptions custom;
  custom.enabled = state.size_mode.kind == Kind::Custom;
  // Runs even while the field is disabled, so the value shown is within the limits whichever size
  // is chosen.
  state.custom_scale = std::clamp(state.custom_scale, kLowestCustomScale, kHighestCustomScale);
  (void)ui::kit::decimal_field(ui, tr("Custom scale:"), state.custom_scale, kLowestCustomScale, kHighestCustomScale,
                               "%.0f %%", kOneUnitDrag, custom);
}

void poster_rows(ui::kit::Ui& ui, PrintDialogState& state) {
  inline_label(ui, "Tile scale:");
  // Brings a stored value into the limits before it is drawn, without waiting for the user to edit
  // the field.
  state.tile_scale = std::clamp(state.tile_scale, kLowestTileScale, kHighestTileScale);
  (void)ui::kit::decimal_field(ui, tr("Tile scale:"), state.tile_scale, kLowestTileScale, kHighestTileScale, "%.0f %%",
                               kOneUnitDrag);
  ImGui::SameLine();
  inline_label(ui, "Overlap:");
  state.overlap = std::clamp(state.overlap, 0.0, kHighestOverlap);
  (void)ui::kit::decimal_field(ui, tr("Overlap:"), state.overlap, 0, kHighestOverlap, "%.0f pt", kOneUnitDrag);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Cut marks"), state.cut_marks);
}

// A combo box over counts written in decimal; a value that is none of them shows an empty box.
void count_choice_list(ui::kit::Ui& ui, std::string_view name, std::uint64_t& value,
                       std::span<const std::uint64_t> choices, float width) {
  // Unlike choice_list, the number itself is stored here and not its position, so the choices can
  // be reordered or extended without changing what a stored value means.
  std::vector<std::string> counts;
  for (const std::uint64_t n : choices) counts.push_back(std::to_string(n));
  const auto at = std::ranges::find(choices, value);
  // Among 2, 4, 6, 9 and 16 a value of 9 marks position 3, while 5 marks nothing and is kept until
  // a count is picked.
  const std::optional<std::size_t> marked =
      at == choices.end() ? std::nullopt : std::optional<std::size_t>(at - choices.begin());
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr(name), marked ? counts[*marked] : std::string(), counts, marked, picked, width)
          .changed) {
    value = choices[picked];
  }
}

void multiple_rows(ui::kit::Ui& ui, PrintDialogState& state) {
  inline_label(ui, "Pages per sheet:");
  static constexpr std::array<std::uint64_t, 5> kCounts = {2, 4, 6, 9, 16};
  count_choice_list(ui, "Pages per sheet:", state.per_sheet, kCounts, 60);
  ImGui::SameLine();
  inline_label(ui, "Page order:");
  static constexpr std::string_view kOrders[] = {"Horizontal", "Horizontal reversed", "Vertical", "Vertical reversed",
                                                 "Cut and stack"};
  choice_list(ui, "Page order:", state.order, kOrders, 150);
  (void)ui::kit::check_box(ui, tr("Print page border"), state.border);
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Auto-rotate pages"), state.auto_rotate);
  // Position 4 is "Cut and stack". Larger values count as well, because choice_list shows anything
  // past the end as that last label.
  if (state.order >= 4) {
    // Wraps inside the settings column, which keeps the dialog's width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kSettingsWidth);
    (void)ui::kit::label(ui, tr("Print single-sided. Keep the sheets in order, cut at the marks, then stack the piles "
                                "left to right, top to bottom."));
    ImGui::PopTextWrapPos();
  }
}

void booklet_rows(ui::kit::Ui& ui, PrintDialogState& state) {
  inline_label(ui, "Booklet subset:");
  // Stored by position in booklet_subset: 0 prints both sides, 1 the fronts, 2 the backs.
  static constexpr std::string_view kSubsets[] = {"Both sides", "Front side only", "Back side only"};
  choice_list(ui, "Booklet subset:", state.booklet_subset, kSubsets, 130);
  ImGui::SameLine();
  inline_label(ui, "Binding:");
  static constexpr std::string_view kBindings[] = {"Left", "Right"};
  choice_list(ui, "Binding:", state.binding, kBindings, 80);
}

void sizing_section(ui::kit::Ui& ui, PrintDialogState& state, const ui::Palette& palette) {
  ui::kit::section_heading(ui, "Page Sizing & Handling", palette);
  static constexpr std::array<std::pair<std::string_view, PrintMode>, 4> kModes = {{{"Size", PrintMode::Size},
                                                                                    {"Poster", PrintMode::Poster},
                                                                                    {"Multiple", PrintMode::Multiple},
                                                                                    {"Booklet", PrintMode::Booklet}}};
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const auto& [label, mode] = kModes[i];
    ui::kit::WidgetOptions options;
    // The id is built from the untranslated label, so a button keeps the same id in every
    // language.
    options.id = "print-mode-" + std::string(label);
    // Every click, also on the chosen mode, starts the preview again at the first sheet.
    if (ui::kit::choice_button(ui, tr(label), state.mode == mode, palette, options).clicked) {
      state.mode = mode;
      state.preview_sheet = 0;
    }
  }
  ui::kit::space_between(4);
  // Only the chosen mode's rows are drawn. The values of the other modes stay in the state and
  // reappear when their mode is chosen again.
  switch (state.mode) {
    case PrintMode::Size: size_rows(ui, state, palette); break;
    case PrintMode::Poster: poster_rows(ui, state); break;
    case PrintMode::Multiple: multiple_rows(ui, state); break;
    case PrintMode::Booklet: booklet_rows(ui, state); break;
  }
  ui::kit::space_between(6);
  inline_label(ui, "Orientation:");
  static constexpr std::string_view kOrientations[] = {"Auto portrait/landscape", "Portrait", "Landscape"};
  for (std::size_t i = 0; i < std::size(kOrientations); ++i) {
    if (i > 0) ImGui::SameLine();
    // The index is the stored orientation: 0 automatic, 1 portrait, 2 landscape.
    if (row_radio(ui, kOrientations[i], state.orientation == i, palette))
      state.orientation = static_cast<std::uint8_t>(i);
  }
}

void comments_section(ui::kit::Ui& ui, PrintDialogState& state, const ui::Palette& palette) {
  ui::kit::section_heading(ui, "Comments & Forms", palette);
  // As with the other lists, comments_forms holds the position of the label, so new entries belong
  // at the end.
  static constexpr std::string_view kChoices[] = {"Document", "Document and markups", "Document and stamps",
                                                  "Form fields only"};
  choice_list(ui, "Comments & Forms", state.comments_forms, kChoices, 220);
}

// The printer, the pages, the sizing and the comments and forms, top to bottom.
void print_settings_column(ui::kit::Ui& ui, PrintDialogState& state, std::uint64_t page_count,
                           const ui::Palette& palette) {
  // The group makes the column a single item, so the SameLine that follows it in print_dialog puts
  // the preview beside the whole column and not beside its last row.
  ImGui::BeginGroup();
  // An item of no height that sets the group's least width. Without it the column would narrow to
  // its widest row, and the preview would shift sideways when a mode with shorter rows is chosen.
  ImGui::Dummy(ImVec2(kSettingsWidth, 0));
  printer_settings_grid(ui, state);
  // Drawn right after the grid that sets the message, so a failed press of Properties shows in the
  // same frame.
  if (state.preferences_error) {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
    (void)ui::kit::label(
        ui, fill_placeholders(tr("Couldn't open the printer's preferences: {e}"), {{"e", *state.preferences_error}}));
  }
  printer_properties_panel(ui, state, palette, kSettingsWidth);
  ui::kit::space_between(6);
  pages_section(ui, state, page_count, palette);
  ui::kit::space_between(6);
  sizing_section(ui, state, palette);
  ui::kit::space_between(6);
  comments_section(ui, state, palette);
  ImGui::EndGroup();
}

// One label per page in page order, blank ones included, so that an index into the result is a
// 0-based page index. Drawing and printing both build their options with it.
std::vector<std::string> page_label_texts(const engine::DocumentSession& session) {
  std::vector<std::string> labels;
  for (const render::PageInfo& page : session.inspection.pages) labels.push_back(page.label);
  return labels;
}

}  // namespace

bool PrintArea::run_command(const engine::CommandSpec& command) {
  // Any other id is left for the caller to offer elsewhere.
  if (command.id != "print.dialog") return false;
  open_print_dialog();
  // The id counts as handled even when no tab is active and open_print_dialog returned without
  // opening anything.
  return true;
}

void PrintArea::open_print_dialog() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // The earlier settings go in together with the present selection and page, and the result
  // replaces them. This comes before open_dialog so that the dialog never draws with the previous
  // document's pages.
  state_ = reopen_print_state(std::move(state_), app_.selected_pages(), tab->current_page);
  // The paper stays as last chosen in this run: US Letter until another is picked.
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Print));
}

// Runs once per frame. Options and sheets are worked out from the state before the widgets are
// drawn, so an edit made in this frame reaches the preview and the primary button's enabled state
// in the next one.
void PrintArea::print_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  DocumentTab* tab = app_.active_tab();
  // Without an active tab there is nothing to print, so the dialog asks to be closed.
  if (tab == nullptr) {
    outcome.close = true;
    return;
  }
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (session == nullptr) return;
  ui::kit::Ui& ui = app_.ui();
  PrintDialogState& state = state_;
  print::PageSizes page_size_list;
  for (const render::PageInfo& page : session->inspection.pages) page_size_list.emplace_back(page.width, page.height);
  // A failure here is not reported while the dialog is being edited: the sheet list stays empty
  // and the primary button is disabled. print_from_dialog shows the message if the same failure
  // meets it.
  const auto options = state.to_print_options(page_size_list.size(), page_label_texts(*session));
  std::vector<print::PrintSheet> sheets;
  if (options) {
    // A layout that cannot be made shows as no sheets; its message is for the printing itself.
    if (auto laid_out = print::compute_print_layout(page_size_list, *options)) sheets = std::move(*laid_out);
  }
  // A changed setting can leave fewer sheets than before, so the index is brought back into range
  // before the preview uses it.
  state.preview_sheet = clamp_preview_sheet(state.preview_sheet, sheets.size());

  print_settings_column(ui, state, page_size_list.size(), palette);
  ImGui::SameLine(0, 12);
  ImGui::BeginGroup();
  // Thumbnails are asked for on every frame, for the pages of the shown sheet only; the preview
  // renders no page content of its own.
  DocumentTab& view = *tab;
  const std::uint64_t page_count = page_size_list.size();
  // Requests the thumbnail first and then looks it up, returning null while there is none yet. It
  // captures the tab by reference, so it must not be kept beyond this frame.
  const ThumbnailLookup thumbnail_lookup = [&view, page_count](std::uint64_t page) -> void* {
    view.view.request_thumbnail(page, true, page_count);
    const auto found = view.view.thumbnails.find(page);
    return found != view.view.thumbnails.end() ? found->second.texture.handle() : nullptr;
  };
  print_preview(ui, palette, options, sheets, state.grayscale, state.preview_sheet, page_size_list, thumbnail_lookup);
  ImGui::EndGroup();

  ui::kit::space_before_end_row(12);
  // Read after the settings column, so a printer picked in this frame already changes the button's
  // text.
  const std::string_view primary = state.printer ? "Print" : "Save as PDF";
  const ConfirmAnswer answer = dialog_button_row(ui, primary, options.has_value() && !sheets.empty(), width, palette);
  // Confirming only raises flags in the outcome; the file is built in print_from_dialog.
  // Cancelling sets close alone.
  outcome.print = answer.confirmed;
  outcome.close = answer.confirmed || answer.cancelled;
}

bool PrintArea::print_from_dialog() {
  // What was typed but not yet committed is printed too.
  if (!app_.flush_pending_edits()) return false;
  // The tab and session are looked up after the flush, so that the page count and labels read
  // below include the edits just committed.
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return false;
  // Built afresh from the state, since the options print_dialog computed lasted only for its frame
  // and predate any edit made in it.
  const auto options = state_.to_print_options(session->inspection.pages.size(), page_label_texts(*session));
  if (!options) {
    app_.show_error(options.error());
    return false;
  }
  // Copied before the engine call, so that nothing reads the session once the file has been built.
  const std::string name = session->display_name;
  auto pdf = app_.engine().build_print_file(session->id, *options);
  if (!pdf) {
    app_.show_error(pdf.error().describe());
    return false;
  }
  // Nothing is sent to a printer on this platform: the print-ready file is saved instead.
  if (state_.printer) {
    app_.show_error(std::string(print::kPrintingUnavailable));
    return false;
  }
  return save_print_ready_pdf(name, std::move(*pdf));
}

bool PrintArea::save_print_ready_pdf(const std::string& name, base::SharedBytes pdf) {
  // A preset path answers the save without a dialog: the file is written at once, and the result
  // of that write becomes the result of the whole print. An empty optional means that the user has
  // to be asked.
  if (const auto answered = save_answered_by_preset(
          app_.preset_path(), [&](const std::string& path) { return write_print_ready_pdf(pdf, path); })) {
    return *answered;
  }
  // Only one file dialog can be pending, so the request is refused while another holds the slot.
  // Returning false keeps the Print dialog open for another try.
  if (app_.file_dialog_open()) {
    app_.set_status(std::string(tr("Another file dialog is still open. Finish with it first.")));
    return false;
  }
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = print_file_name(name);
  // The answer arrives after this function has returned, so the callback owns the PDF bytes. It
  // also holds this object, which must therefore outlive the pending dialog. Its write result is
  // dropped because the status line already tells the user.
  app_.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                           [this, pdf = std::move(pdf)](App&, std::vector<std::string> paths) {
                             (void)write_print_ready_pdf(pdf, paths.front());
                           });
  // The slot stays taken from a started dialog until its answer is delivered on a later frame.
  return app_.file_dialog_open();
}

bool PrintArea::write_print_ready_pdf(const base::SharedBytes& pdf, const std::string& path) {
  // The span and the text view only refer to the bytes; the caller's SharedBytes keeps them alive
  // until the write has finished.
  const auto span = pdf.span();
  const std::string_view view = base::text_view(span);
  // Failure and success both end in a status message, so callers need the returned flag only to
  // decide whether the dialog stays open.
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    app_.set_status(fill_placeholders(tr("Could not save: {e}"), {{"e", written.error()}}));
    return false;
  }
  app_.set_status(fill_placeholders(tr("Saved the print-ready PDF to {path}"), {{"path", path}}));
  return true;
}

nlohmann::json PrintArea::report() const {
  const PrintDialogState& print = state_;
  // The choices are reported as their numeric enum values. The current page and preview sheet
  // become 1-based, so a stored 0 reads as 1, while selected_pages is given as stored. A null
  // printer stands for "Save as PDF".
  return {{"page_choice", static_cast<int>(print.page_choice)},
          {"selected_pages", print.selected_pages},
          {"current_page", print.current_page + 1},
          {"mode", static_cast<int>(print.mode)},
          {"preview_sheet", print.preview_sheet + 1},
          {"printer", print.printer ? nlohmann::json(*print.printer) : nlohmann::json(nullptr)}};
}

}  // namespace quirelet::gui
