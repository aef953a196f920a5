/*
 * Draws the comparison results for the tab being shown and records what the user clicks, without
 * carrying anything out. The panel reads the stored results, lays out a legend, three buttons and
 * the list of cards, and each click writes one action into the shared state. CompareArea takes
 * that action later, which keeps the results in place while they are being drawn. Colours,
 * headings and row texts come from the compare rules, so the cards, the legend and the page
 * rectangles agree.
 */
#include "review/compare_panel.hpp"

#include <imgui.h>

#include <algorithm>

#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// Lays out the strip and then a group of two text lines, and widens the text's response to that
// whole group. The strip stays outside the group, so a click on it does not select.
ui::kit::Response difference_card(PanelFrame& frame, const compare::TextChange& change, std::size_t index,
                                  bool selected) {
  // Read before the Dummy, which moves the cursor on; the draw list needs absolute screen
  // positions.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(4, 34));
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 4, at.y + 34), colour(change_colour(change.kind)), 2);
  ImGui::SameLine(0, 8);
  ImGui::BeginGroup();
  {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, colour(frame.palette.text_secondary));
    ui::kit::label(frame.ui, change_heading(change));
  }
  // The index in the id keeps two changes with the same text apart.
  ui::kit::Response column = ui::kit::selectable_label(frame.ui, selected, change_row_text(change),
                                                       {true, "compare-change-" + std::to_string(index)});
  // Once the group has ended it counts as the last item, so the rectangle read next spans both
  // lines.
  ImGui::EndGroup();
  // The whole column answers, its heading line as much as the text below it.
  const ImVec2 low = ImGui::GetItemRectMin();
  const ImVec2 high = ImGui::GetItemRectMax();
  // The rectangle test alone ignores what lies on top, so the window test keeps a popup's clicks
  // from reaching the card.
  const bool over = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(low, high);
  column.rect = {low.x, low.y, high.x, high.y};
  column.hovered = column.hovered || over;
  column.clicked = column.clicked || (over && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  return column;
}

namespace {

// A 10-point swatch in `ink` and "{n} {kind}" beside it, on the row being laid out.
void legend_entry(PanelFrame& frame, ui::Rgba ink, std::size_t count, std::string_view kind) {
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(10, line));
  const float top = at.y + (line - 10) / 2;
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + 10, top + 10), colour(ink), 2);
  ImGui::SameLine(0, 4);
  ui::kit::label(frame.ui, ui::fill_placeholders(ui::tr("{n} {kind}"), {{"n", std::to_string(count)}, {"kind", kind}}));
}

// How many differences of each kind there are, then the areas that differ only in their look.
void compare_legend(PanelFrame& frame, const CompareResults& results) {
  for (const compare::ChangeKind kind :
       {compare::ChangeKind::Replaced, compare::ChangeKind::Inserted, compare::ChangeKind::Deleted}) {
    // Counted over the full report, so the numbers also cover changes beyond the row limit.
    const auto count = static_cast<std::size_t>(std::ranges::count_if(
        results.report.changes, [kind](const compare::TextChange& change) { return change.kind == kind; }));
    legend_entry(frame, change_colour(kind), count, ui::tr(compare::change_kind_name(kind)));
    ImGui::SameLine(0, 12);
  }
  // Counts every area mark, including those that get no rectangle because a text highlight already
  // overlaps them.
  legend_entry(frame, kAreaMarkColour, results.marks.size(), ui::tr("Visual"));
}

}  // namespace

void draw_compare_panel(PanelFrame& frame, CompareState& area) {
  // The results belong to one new document, so a tab with another document gets the hint although
  // a comparison is still stored.
  if (!area.compare_result || area.compare_result->new_document != frame.tab.document_id) {
    ui::kit::label(frame.ui, ui::tr("Compare this file with an older version: Compare files\u2026 in All tools."));
    return;
  }
  const CompareResults& results = *area.compare_result;
  compare_legend(frame, results);
  ui::kit::space_between(6);
  // Kept without text differences too: "Clear" is what takes the marked visual differences away.
  if (ui::kit::button(frame.ui, ui::tr("Mark as comments")).clicked) {
    area.action = CompareAction{CompareAction::Kind::MarkAsComments, 0};
  }
  ImGui::SameLine();
  if (ui::kit::button(frame.ui, ui::tr("Report\u2026")).clicked)
    area.action = CompareAction{CompareAction::Kind::Report, 0};
  ImGui::SameLine();
  if (ui::kit::button(frame.ui, ui::tr("Clear")).clicked) area.action = CompareAction{CompareAction::Kind::Clear, 0};
  ImGui::Separator();
  if (results.report.changes.empty()) {
    ui::kit::label(frame.ui, ui::tr("No differences in the text."));
    return;
  }
  const std::size_t rows = std::min(results.report.changes.size(), kCompareRowLimit);
  // The loop index is the change's index in the report, which is what the Select action carries
  // and `selected` is compared with.
  for (std::size_t i = 0; i < rows; ++i) {
    if (difference_card(frame, results.report.changes[i], i, results.selected == i).clicked) {
      area.action = CompareAction{CompareAction::Kind::Select, i};
    }
  }
}

}  // namespace quirelet::gui
