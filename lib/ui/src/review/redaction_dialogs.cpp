// The Mark Page Range, Find text and redact, Redaction Tool Properties and Apply redactions
// dialogs. Mark Page Range, Find text and Apply confirm by handing their own kind to the hub,
// which gives it back to the area to act on; the properties dialog edits the look of new marks
// as it is changed.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "comments/comments_logic.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "dialogs/dialog_cleanup_logic.hpp"
#include "dialogs/standard_font_list.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_box_quad.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/line_breaks.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/redaction_area.hpp"
#include "review/redaction_search.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

std::vector<std::string> translated(std::span<const std::string_view> labels) {
  std::vector<std::string> items;
  for (const std::string_view text : labels) items.emplace_back(tr(text));
  return items;
}

// The preset swatches of one row, named "{row} {colour}"; gives the colour clicked.
std::optional<annot::RgbColor> swatch_row(ui::kit::Ui& ui, std::string_view row,
                                          const std::optional<annot::RgbColor>& current, bool enabled) {
  const auto now = current ? std::optional(std::array<double, 3>{current->r, current->g, current->b}) : std::nullopt;
  const auto picked = ui::kit::colour_swatches(ui, now, {.row = row, .enabled = enabled});
  if (!picked) return std::nullopt;
  return annot::RgbColor{(*picked)[0], (*picked)[1], (*picked)[2]};
}

// "Current page", or "Pages from" [from] to [to] "of {count}", the range kept inside the document.
void redact_page_range_row(ui::kit::Ui& ui, const ui::Palette& palette, MarkPageRangeState& form, std::uint64_t count) {
  if (ui::kit::radio_option(ui, tr("Current page"), form.redact_current_page, palette).clicked)
    form.redact_current_page = true;
  if (ui::kit::inline_radio_option(ui, tr("Pages from"), !form.redact_current_page, palette).clicked) {
    form.redact_current_page = false;
  }
  ImGui::SameLine();
  page_range_fields(ui, form.redact_from, form.redact_to, count, !form.redact_current_page, palette.text);
  keep_redact_range(form, count);
}

// A check box's text broken into lines that end within `room` of the dialog: a long translation
// takes a second line rather than widening the dialog.
std::string fitted_check_text(std::string_view text, float room) {
  const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
  std::string lines;
  const auto measure = [](std::string_view piece) {
    return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
  };
  for (const std::string_view line : ui::wrap_lines(text, std::max(room - box, 40.0F), measure)) {
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

// The look of new marks: fill, overlay text and its font, size, colour, repetition and alignment;
// the overlay rows take input only with "Use overlay text" ticked. Every row keeps within the
// dialog's `width`: fields narrow, check box texts and alignment choices wrap.
void redaction_properties_editor(ui::kit::Ui& ui, const ui::Palette& palette, RedactionToolSettings& copy,
                                 float width) {
  // 12 points between the columns and 10 between the rows; the labels' column takes the longest
  // label whole in any language.
  const float right = ImGui::GetCursorScreenPos().x + width;
  const auto room = [right] { return right - ImGui::GetCursorScreenPos().x; };
  const auto check = [&](std::string_view text, bool& value, const ui::kit::WidgetOptions& options) {
    return ui::kit::check_box(ui, fitted_check_text(tr(text), room()), value, options);
  };
  ui::kit::LabelGrid grid(ui, "redaction-properties");
  if (!grid.open()) return;
  const auto grid_row = [&](std::string_view text) { grid.label(text.empty() ? text : tr(text)); };
  {
    grid_row("Redacted area fill colour:");
    bool no_fill = !copy.fill.has_value();
    if (check("No colour", no_fill, {}).changed) set_no_fill(copy, no_fill);
    grid_row("");
    if (const auto picked = swatch_row(ui, "Fill", copy.fill, true)) copy.fill = *picked;
    grid_row("");
    (void)check("Use overlay text", copy.use_overlay_text, {});
    const bool overlay = copy.use_overlay_text;
    ui::kit::WidgetOptions enabled;
    enabled.enabled = overlay;
    ImGui::BeginDisabled(!overlay);
    grid_row("Custom text:");
    ui::kit::TextFieldOptions text;
    text.width = std::min(220.0F, room());
    text.enabled = overlay;
    (void)ui::kit::text_field(ui, tr("Custom text:"), copy.overlay_text, text);
    grid_row("Font:");
    (void)standard_font_list(ui, tr("Font:"), copy.overlay_font, std::min(180.0F, room()), enabled);
    grid_row("Font size:");
    bool automatic = copy.overlay_font_size <= 0;
    if (check("Auto-size text to fit redaction region", automatic, enabled).changed) {
      set_auto_font_size(copy, automatic);
    }
    if (copy.overlay_font_size > 0) {
      // Beside the box when it fits there, else on the line below it.
      constexpr float kSizeFieldWidth = 90;
      ImGui::SameLine();
      if (room() < kSizeFieldWidth) ImGui::NewLine();
      ImGui::SetNextItemWidth(kSizeFieldWidth);
      // Whole points are what the field shows, so a drag moves it one point per point.
      (void)ui::kit::decimal_field(ui, tr("Font size"), copy.overlay_font_size, kOverlayFontSizeLow,
                                   kOverlayFontSizeHigh, "%.0f pt", ui::kit::DragSpeed{1.0F}, enabled);
    }
    grid_row("Font colour:");
    if (const auto picked = swatch_row(ui, "Font", copy.overlay_colour, overlay)) {
      copy.overlay_colour = *picked;
    }
    grid_row("");
    (void)check("Repeat overlay text", copy.repeat_overlay_text, enabled);
    grid_row("Text alignment:");
    for (std::size_t i = 0; i < kOverlayAlignmentLabels.size(); ++i) {
      const std::string choice(tr(kOverlayAlignmentLabels[i]));
      if (i > 0) {
        ImGui::SameLine();
        // An inline option is its 26-point circle, the label and 4 points after it.
        if (room() < 30 + ImGui::CalcTextSize(choice.c_str()).x) ImGui::NewLine();
      }
      if (ui::kit::inline_radio_option(ui, choice, copy.overlay_alignment == i, palette, enabled).clicked && overlay) {
        copy.overlay_alignment = static_cast<std::uint8_t>(i);
      }
    }
    ImGui::EndDisabled();
  }
}

}  // namespace

void RedactionArea::draw_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const engine::DocumentSession* session = active_session();
  const std::uint64_t count = session != nullptr ? std::max<std::uint64_t>(session->inspection.pages.size(), 1) : 1;
  redact_page_range_row(ui, palette, forms_.pages, count);
  ui::kit::space_before_end_row(12);
  const ConfirmAnswer answer = dialog_button_row(ui, "OK", true, width, palette);
  if (answer.confirmed) outcome.confirmed = outcome.shown;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

void RedactionArea::draw_search_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  RedactSearchForm& form = forms_.search;
  bool entered = false;
  if (ui::kit::radio_option(ui, tr("Single word or phrase"), !form.redact_use_patterns, palette).clicked) {
    form.redact_use_patterns = false;
  }
  {
    const ui::kit::DisabledGuard disabled(form.redact_use_patterns);
    ui::kit::TextFieldOptions entry;
    entry.hint = std::string(tr("Text to find"));
    entry.width = 380;
    entry.enabled = !form.redact_use_patterns;
    (void)ui::kit::text_field(ui, tr("Text to find"), form.redact_query, entry);
    entered = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  }
  ui::kit::space_between(6);
  if (ui::kit::radio_option(ui, tr("Patterns"), form.redact_use_patterns, palette).clicked)
    form.redact_use_patterns = true;
  {
    const ui::kit::DisabledGuard disabled(!form.redact_use_patterns);
    const std::vector<std::string> items = translated(kRedactionPatternLabels);
    const auto current = std::min<std::size_t>(static_cast<std::size_t>(form.redact_pattern), items.size() - 1);
    std::size_t picked = current;
    ui::kit::WidgetOptions options;
    options.enabled = form.redact_use_patterns;
    if (ui::kit::choice_box(ui, tr("Pattern"), items[current], items, current, picked, 240, options).changed) {
      form.redact_pattern = static_cast<redact::RedactionPattern>(picked);
    }
  }
  ui::kit::space_between(6);
  tinted(ui, tr("Text in images isn't found; recognise text (OCR) first."), palette.text_weak);
  if (form.redact_match_count) tinted(ui, match_count_text(form.redact_match_count), palette.text_secondary);
  ui::kit::space_before_end_row(12);
  const ConfirmAnswer answer = dialog_button_row(ui, "Mark all", true, width, palette);
  if (answer.confirmed || entered) outcome.confirmed = outcome.shown;
  if (answer.cancelled) outcome.close = true;
}

void RedactionArea::draw_props_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  RedactionToolSettings copy = forms_.redaction_tool;
  redaction_properties_editor(ui, palette, copy, width);
  // 12 points from the last row to the buttons: the grid's cells keep half its 10-point row gap
  // under that row, and the dialog host puts its closing row one item spacing under the body.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 12 - ui::kit::LabelGridStyle{}.row_gap / 2 -
                       2 * ImGui::GetStyle().ItemSpacing.y);
  // Every change counts in the frame it is made, so OK and Cancel both only end the dialog.
  const ConfirmAnswer answer = dialog_button_row(ui, "OK", true, width, palette);
  forms_.redaction_tool = copy;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

void RedactionArea::draw_apply_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const engine::DocumentSession* session = active_session();
  const std::uint64_t marks = session != nullptr ? session->redaction_mark_count() : 0;
  ui::kit::label(ui, redaction_question(marks));
  ui::kit::space_between(4);
  (void)ui::kit::small_label(ui,
                             tr("Save the document afterwards: saving rewrites the whole file so no trace of the "
                                "removed content stays in it."),
                             palette.text_secondary);
  ui::kit::space_before_end_row(12);
  const ConfirmAnswer answer = dialog_button_row(ui, "Apply", true, width, palette);
  if (answer.confirmed) outcome.confirmed = outcome.shown;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

}  // namespace quirelet::gui
