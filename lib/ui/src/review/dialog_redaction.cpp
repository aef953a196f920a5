// The Mark Page Range, Find text and redact and Redaction Tool Properties dialogs. The first two
// confirm by handing their own kind to the hub, which makes the marks; the properties dialog
// edits the look of new marks as it is changed.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "comments/comments_logic.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_box_quad.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/redaction_search.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

// The colour holds only while the guard lives, so the tint ends with this one label.
void tinted(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// Keeps the order of `labels`, so a position in the result is also a position there. The pattern
// list relies on this when it turns the picked index back into its enum.
std::vector<std::string> translated(std::span<const std::string_view> labels) {
  std::vector<std::string> items;
  for (const std::string_view text : labels) items.emplace_back(tr(text));
  return items;
}

// Starts a row, puts the caption in the first column and leaves the cursor in the second, so
// whatever is drawn next becomes the row's control. An empty text leaves the caption cell blank,
// for a row that continues the one above.
void grid_row(ui::kit::Ui& ui, std::string_view text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  if (!text.empty()) ui::kit::label(ui, tr(text));
  ImGui::TableNextColumn();
}

// The named colours as swatches named "{row} {colour}"; the one within 0.02 per channel of the
// current colour is outlined. Gives the colour clicked.
std::optional<annot::RgbColor> swatch_row(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view row,
                                          const std::optional<annot::RgbColor>& current, bool enabled) {
  // Without a current colour nothing is looked up, and the empty result marks no swatch.
  const std::optional<std::size_t> marked =
      current ? named_colour_of({current->r, current->g, current->b}) : std::nullopt;
  std::optional<annot::RgbColor> picked;
  for (std::size_t i = 0; i < kNamedColours.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, 5);
    const NamedColour& named = kNamedColours[i];
    const std::string name = std::string(tr(row)) + " " + std::string(tr(named.name));
    // Built from the untranslated row name and the index, so "Fill0" and "Font0" stay apart within
    // one dialog and keep their identity when the language changes.
    const std::string id = std::string(row) + std::to_string(i);
    ui::kit::CustomWidget widget;
    widget.id = id;
    widget.size = ImVec2(18, 18);
    widget.label = name;
    widget.enabled = enabled;
    // An empty optional never equals an index, so this is false for every swatch when no named
    // colour is close enough.
    widget.selected = marked == i;
    const auto swatch = ui::kit::custom_widget(ui, widget);
    // Turns a channel from 0..1 into 0..255, rounding to the nearest: 0.5 gives 127.5 and so 128.
    const auto c = [&](std::size_t k) { return static_cast<int>(std::lround(named.rgb[k] * 255)); };
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min(static_cast<float>(swatch.rect.x0), static_cast<float>(swatch.rect.y0));
    const ImVec2 max(static_cast<float>(swatch.rect.x1), static_cast<float>(swatch.rect.y1));
    // A rounding of 9 on an 18-point square makes a full circle. A disabled swatch keeps its
    // colour but is drawn at alpha 110.
    list->AddRectFilled(min, max, IM_COL32(c(0), c(1), c(2), enabled ? 255 : 110), 9);
    list->AddRect(min, max, ui::kit::color(palette.border), 9);
    if (marked == i) {
      // The ring reaches 2 points past the swatch on each side, so it is 22 across and needs a
      // rounding of 11 to stay a circle.
      list->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), ui::kit::color(palette.accent), 11, 0,
                    2);
    }
    // The click is checked against `enabled` here as well, so a disabled row gives no colour
    // whatever the widget reports.
    if (swatch.clicked && enabled) picked = annot::RgbColor{named.rgb[0], named.rgb[1], named.rgb[2]};
  }
  return picked;
}

}  // namespace

// Edits the form in `redaction_.pages` in place, so the choices outlast the dialog even on Cancel;
// mark_pages_for_redaction reads the same form. OK names the dialog shown as confirmed, and either
// button closes it.
void App::draw_redact_pages_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  // Never below 1, so the page fields still have the valid range 1..1 with no document or an empty
  // one.
  const std::uint64_t count = session != nullptr ? std::max<std::uint64_t>(session->inspection.pages.size(), 1) : 1;
  RedactPagesForm& form = redaction_.pages;
  // Both options show one bool, the second inverted, so exactly one of them is on.
  if (ui::kit::radio_option(ui_, tr("Current page"), form.current_page, palette).clicked) form.current_page = true;
  if (ui::kit::radio_option(ui_, tr("Pages from"), !form.current_page, palette).clicked) form.current_page = false;
  ImGui::SameLine();
  ui::kit::WidgetOptions range;
  // Read after the options above, so choosing the range opens its fields in the same frame.
  range.enabled = !form.current_page;
  {
    const ui::kit::DisabledGuard disabled(form.current_page);
    ImGui::SetNextItemWidth(80);
    (void)ui::kit::number_field(ui_, tr("From page"), form.from, 1, count, range);
    ImGui::SameLine();
    ImGui::TextUnformatted(std::string(tr("to")).c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    (void)ui::kit::number_field(ui_, tr("To page"), form.to, 1, count, range);
  }
  ImGui::SameLine();
  ui::kit::label(ui_, ui::fill_placeholders(tr("of {name}"), {{"name", std::to_string(count)}}));
  // Runs after both fields and before the buttons, so a range edited in this frame has passed
  // through here by the time OK is answered.
  keep_redact_range(form, count);
  ImGui::Dummy(ImVec2(0, 12));
  const ConfirmAnswer answer = confirm_row(ui_, tr("OK"), true, width, palette);
  if (answer.confirmed) outcome.confirmed = outcome.shown;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

// Confirming does not ask for the dialog to close here, unlike the page range dialog: only Cancel
// does. The count of matches can therefore be shown under the choices while the dialog stays open.
void App::draw_redact_search_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  RedactSearchForm& form = redaction_.search;
  bool mark = false;
  if (ui::kit::radio_option(ui_, tr("Single word or phrase"), !form.use_patterns, palette).clicked) {
    form.use_patterns = false;
  }
  {
    const ui::kit::DisabledGuard disabled(form.use_patterns);
    ui::kit::TextFieldOptions entry;
    entry.hint = std::string(tr("Text to find"));
    entry.width = 380;
    entry.enabled = !form.use_patterns;
    (void)ui::kit::text_field(ui_, tr("Text to find"), form.query, entry);
    // Must directly follow the field, because IsItemDeactivated speaks of the last item drawn.
    // Losing focus alone is not enough: a click elsewhere or Tab also ends the editing, so one of
    // the two Enter keys must have been pressed in this frame.
    mark = ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                          ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  }
  ImGui::Dummy(ImVec2(0, 6));
  if (ui::kit::radio_option(ui_, tr("Patterns"), form.use_patterns, palette).clicked) form.use_patterns = true;
  {
    const ui::kit::DisabledGuard disabled(!form.use_patterns);
    const std::vector<std::string> items = translated(kRedactionPatternLabels);
    // A stored pattern beyond the list falls back to its last entry: with five labels, 7 becomes
    // 4. The subtraction needs at least one label.
    const auto current = std::min<std::size_t>(static_cast<std::size_t>(form.pattern), items.size() - 1);
    std::size_t picked = current;
    ui::kit::WidgetOptions options;
    options.enabled = form.use_patterns;
    // The stored value is replaced only on a real change, so drawing the box never rewrites an
    // out-of-range pattern with the clamped index.
    if (ui::kit::choice_box(ui_, tr("Pattern"), items[current], items, current, picked, 240, options).changed) {
      form.pattern = static_cast<redact::RedactionPattern>(picked);
    }
  }
  ImGui::Dummy(ImVec2(0, 6));
  tinted(ui_, tr("Text in images isn't found; recognise text (OCR) first."), palette.text_weak);
  if (form.match_count) tinted(ui_, match_count_text(form.match_count), palette.text_secondary);
  ImGui::Dummy(ImVec2(0, 12));
  const ConfirmAnswer answer = confirm_row(ui_, tr("Mark all"), true, width, palette);
  // Enter in the text field counts the same as the Mark all button.
  if (answer.confirmed || mark) outcome.confirmed = outcome.shown;
  if (answer.cancelled) outcome.close = true;
}

// Works on a copy of the tool settings and stores it whole at the end of each frame. Both marking
// functions read `redaction_.tool`, so marks made afterwards take the new look, and marks already
// made are not touched here.
void App::draw_redact_props_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  RedactionToolSettings copy = redaction_.tool;
  // 12 points between the columns and 10 between the rows.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(6, 5));
  // Dear ImGui wants EndTable only after a BeginTable that returned true. The buttons stand
  // outside the table and are drawn in both cases.
  if (ImGui::BeginTable("redaction-properties", 2)) {
    ImGui::TableSetupColumn("labels", ImGuiTableColumnFlags_WidthFixed, 150);
    ImGui::TableSetupColumn("controls", ImGuiTableColumnFlags_WidthStretch);
    grid_row(ui_, "Redacted area fill colour:");
    // "No colour" has no flag of its own: it is the absence of a fill. The check box edits this
    // local, and set_no_fill carries a change into the copy before the swatches below read it.
    bool no_fill = !copy.fill.has_value();
    if (ui::kit::check_box(ui_, tr("No colour"), no_fill).changed) set_no_fill(copy, no_fill);
    grid_row(ui_, "");
    // Picking a swatch gives the fill a value, which also unticks "No colour" on the next frame.
    if (const auto picked = swatch_row(ui_, palette, "Fill", copy.fill, true)) copy.fill = *picked;
    grid_row(ui_, "");
    (void)ui::kit::check_box(ui_, tr("Use overlay text"), copy.use_overlay_text);
    // Read after the check box, so all the overlay controls below follow its new state in the same
    // frame.
    const bool overlay = copy.use_overlay_text;
    ui::kit::WidgetOptions enabled;
    enabled.enabled = overlay;
    // Covers the rows down to EndDisabled, which must come before EndTable. The rows stay visible
    // while the overlay is off, so the layout does not jump.
    ImGui::BeginDisabled(!overlay);
    grid_row(ui_, "Custom text:");
    ui::kit::TextFieldOptions text;
    text.width = 220;
    text.enabled = overlay;
    (void)ui::kit::text_field(ui_, tr("Custom text:"), copy.overlay_text, text);
    grid_row(ui_, "Font:");
    {
      std::vector<std::string> fonts(kOverlayFontNames.begin(), kOverlayFontNames.end());
      // A font index past the end of the list shows the last font, and is stored as such only if
      // the user picks one.
      const auto current = std::min<std::size_t>(copy.overlay_font, fonts.size() - 1);
      std::size_t picked = current;
      if (ui::kit::choice_box(ui_, tr("Font:"), fonts[current], fonts, current, picked, 180, enabled).changed) {
        copy.overlay_font = static_cast<std::uint8_t>(picked);
      }
    }
    grid_row(ui_, "Font size:");
    // A size of zero or less stands for automatic sizing, so the tick is derived from the size and
    // not kept apart.
    bool automatic = copy.overlay_font_size <= 0;
    if (ui::kit::check_box(ui_, tr("Auto-size text to fit redaction region"), automatic, enabled).changed) {
      set_auto_font_size(copy, automatic);
    }
    // Tested again after the check box, so the size field appears or goes as soon as the box is
    // changed.
    if (copy.overlay_font_size > 0) {
      ImGui::SetNextItemWidth(90);
      (void)ui::kit::decimal_field(ui_, tr("Font size"), copy.overlay_font_size, kOverlayFontSizeLow,
                                   kOverlayFontSizeHigh, "%.0f pt", enabled);
    }
    grid_row(ui_, "Font colour:");
    // With the overlay off the row is drawn disabled and returns no colour, so the stored one
    // stays.
    if (const auto picked = swatch_row(ui_, palette, "Font", copy.overlay_colour, overlay)) {
      copy.overlay_colour = *picked;
    }
    grid_row(ui_, "");
    (void)ui::kit::check_box(ui_, tr("Repeat overlay text"), copy.repeat_overlay_text, enabled);
    grid_row(ui_, "Text alignment:");
    // The kit's radio rows are too wide to stand side by side in this dialog: one a line.
    for (std::size_t i = 0; i < kOverlayAlignmentLabels.size(); ++i) {
      // The alignment is stored as the position in the label list. `overlay` is tested beside the
      // click, so a disabled option can't change it.
      if (ui::kit::radio_option(ui_, tr(kOverlayAlignmentLabels[i]), copy.overlay_alignment == i, palette, enabled)
              .clicked &&
          overlay) {
        copy.overlay_alignment = static_cast<std::uint8_t>(i);
      }
    }
    ImGui::EndDisabled();
    ImGui::EndTable();
  }
  ImGui::Dummy(ImVec2(0, 12));
  const ConfirmAnswer answer = confirm_row(ui_, tr("OK"), true, width, palette);
  // Every change counts at once; Cancel undoes nothing.
  redaction_.tool = copy;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

// Makes one mark for each chosen page, with a single quad over its page box, and applies them all
// as one step. Does nothing without an open document.
void App::mark_pages_for_redaction() {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  const auto& pages = session->inspection.pages;
  std::vector<engine::EditOperation> marks;
  // The page numbers are 0-based here: each one indexes `pages` directly.
  for (const std::uint64_t page : pages_to_redact(redaction_.pages, tab->current_page, pages.size())) {
    const render::PageGeometry geometry = render::page_geometry(pages[page]);
    marks.push_back(
        redaction_mark_operation(redaction_.tool, page, {render::page_box_quad(geometry)}, home_.settings.author));
  }
  // When marks_step gives no step, no edit is applied.
  if (auto step = marks_step(std::move(marks), "Mark pages for redaction")) (void)apply_edit(*step);
}

// Returns how many marks were made, or 0 when there is no document, nothing is found or the edit
// is refused. It counts targets, not quads: a match that needs two quads is one mark.
std::uint64_t App::mark_search_for_redaction() {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  if (session == nullptr) return 0;
  std::vector<engine::EditOperation> marks;
  // Taken by non-const reference because the quads are moved out of each target below.
  for (RedactionTarget& target : find_redaction_targets(*session, redaction_.search)) {
    marks.push_back(
        redaction_mark_operation(redaction_.tool, target.page, std::move(target.quads), home_.settings.author));
  }
  // Read before the vector is moved into the step, after which its size no longer tells the count.
  const std::uint64_t found = marks.size();
  if (auto step = marks_step(std::move(marks), "Mark for redaction")) {
    if (!apply_edit(*step)) return 0;
  }
  return found;
}

}  // namespace quirelet::gui
