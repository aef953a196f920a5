/*
 * Draws a framed panel with a header row and, below it, a list of the printer's options, one
 * choice box each, under their group names. The options are read from the state's printer_options
 * and the choices written to its driver_options, which the reset button empties. Done only clears
 * the flag that shows the panel, so the rest of the current frame is still drawn. The list's
 * height is worked out from the option runs before the rows are drawn, so both loops over the runs
 * must agree on spacing.
 */
#include "page_dialogs/printer_properties_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kMargin = 10;
constexpr float kHighestList = 240;
constexpr float kChoiceWidth = 200;

void muted(ui::kit::Ui& ui, std::string_view text, const ui::Palette& palette) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_weak));
  (void)ui::kit::label(ui, text);
}

// "Printer properties" on the left; "Reset to printer defaults" and "Done" end at the right edge.
void header_row(ui::kit::Ui& ui, PrintDialogState& state, float inner) {
  const float left = ImGui::GetCursorPosX();
  {
    // The heading font ends with this block, so the button widths below are measured in the font
    // the buttons are drawn with.
    const ui::kit::FontScope heading(ui, ui::kSemiboldFamily, 13);
    ImGui::AlignTextToFramePadding();
    (void)ui::kit::label(ui, tr("Printer properties"));
  }
  const std::string done(tr("Done"));
  const std::string reset(tr("Reset to printer defaults"));
  const ImGuiStyle& style = ImGui::GetStyle();
  // Assumes a button is its text plus the frame padding on both sides; a change to the kit's
  // button width must be followed here to keep the row's right edge.
  const auto width = [&](const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x + 2 * style.FramePadding.x;
  };
  // Starts the buttons so that both and the gap between them end at left + inner; in a narrow
  // panel, max keeps them from starting before the row does.
  ImGui::SameLine(std::max(left, left + inner - width(done) - style.ItemSpacing.x - width(reset)));
  ui::kit::WidgetOptions resettable;
  resettable.enabled = !state.driver_options.empty();
  if (ui::kit::button(ui, reset, resettable).clicked) state.driver_options.clear();
  ImGui::SameLine();
  if (ui::kit::button(ui, done).clicked) state.show_printer_options = false;
}

void option_row(ui::kit::Ui& ui, std::map<std::string, std::string>& chosen, const PrinterOption& option) {
  // May refer into `chosen`, so it must not be read after choose_driver_option below, which can
  // erase or overwrite that entry.
  const std::string& value = driver_option_value(chosen, option);
  std::vector<std::string> labels;
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < option.choices.size(); ++i) {
    labels.push_back(option.choices[i].second);
    // Labels are added in the order of the choices, so one index serves both lists. No match
    // leaves `marked` empty.
    if (option.choices[i].first == value) marked = i;
  }
  // The driver's own words, untranslated; a value no choice has is shown as it stands.
  const std::string shown = marked ? labels[*marked] : value;
  std::size_t picked = 0;
  ui::kit::WidgetOptions options;
  // Built from the key, so options with the same label still get different ids.
  options.id = "printer-option-" + option.key;
  if (ui::kit::choice_box(ui, option.label, shown, labels, marked, picked, kChoiceWidth, options).changed &&
      option.choices[picked].first != value) {
    choose_driver_option(chosen, option, option.choices[picked].first);
  }
}

}  // namespace

void printer_properties_panel(ui::kit::Ui& ui, PrintDialogState& state, const ui::Palette& palette, float width) {
  if (!state.show_printer_options || !state.printer_options) return;
  ui::kit::FrameStyle style;
  style.fill = ui::kit::to_color(palette.panel);
  style.radius = 6;
  style.inner_margin = kMargin;
  const ui::kit::FrameScope frame(ui, style);
  const float inner = width - 2 * kMargin;
  // An item of no height that holds the frame open to the full inner width even when the contents
  // are narrower.
  ImGui::Dummy(ImVec2(inner, 0));
  header_row(ui, state, inner);
  // header_row may have emptied driver_options or hidden the panel by now, but it leaves
  // printer_options alone, so this reference holds.
  const std::vector<PrinterOption>& options = state.printer_options->second;
  if (options.empty()) {
    muted(ui, tr("This printer offers no settings of its own."), palette);
    return;
  }
  const auto runs = printer_option_runs(options);
  // As high as the rows need, up to the list's limit.
  const float row = ImGui::GetFrameHeight() + 4;
  // With a frame height of 20 a row takes 24, so three options without a group need 72 and the
  // list is 76 high; the cap is 240.
  float needed = 0;
  for (const auto& [first, end] : runs) {
    if (!options[first].group.empty()) needed += 4 + ImGui::GetTextLineHeightWithSpacing();
    needed += row * static_cast<float>(end - first);
  }
  const ui::kit::ChildGuard list("printer-options", ImVec2(inner, std::min(kHighestList, needed + 4)), false, 0);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto [first, end] = runs[r];
    if (!options[first].group.empty()) {
      ImGui::Dummy(ImVec2(0, 4));
      muted(ui, options[first].group, palette);
    }
    // Numbered by run because two runs can have the same group text.
    const std::string id = "printer-options-" + std::to_string(r);
    ui::kit::LabelGrid grid(ui, id.c_str(), {.column_gap = 10, .row_gap = 4});
    for (std::size_t i = first; i < end; ++i) {
      grid.label(options[i].label);
      option_row(ui, state.driver_options, options[i]);
    }
  }
}

}  // namespace quirelet::gui
