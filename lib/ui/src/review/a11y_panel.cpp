/*
 * Draws the checker's issue list afresh from the stored check at each frame, or a prompt to start
 * one when the check isn't for the active document. accessibility_panel draws the header and then
 * each category, whose rows draw their own menu, explanation and findings. Folding and explaining
 * change area.panel at once, while other clicks go through set_action into a single slot, where a
 * later request replaces an earlier one. The rows are pointers into area.check->results, so the
 * check must not be replaced during drawing; leaving requests in the slot keeps to that.
 */
#include "review/a11y_panel.hpp"

#include <imgui.h>

#include <string>

#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using a11y::RuleCategory;
using a11y::RuleResult;
using a11y::RuleStatus;
using ui::tr;

// Shared by the failed icon and the heading of a category with failures, so the two match.
constexpr ui::Rgba kFailedRed{215, 55, 63, 255};

// Three statuses have fixed colours whatever the theme; a skipped rule takes the palette's weak
// text colour. With no default case, compilers that warn about unhandled enum values can point out
// a new status.
ui::Rgba status_colour(RuleStatus status, const ui::Palette& palette) {
  switch (status) {
    case RuleStatus::Passed: return {45, 157, 79, 255};
    case RuleStatus::Failed: return kFailedRed;
    case RuleStatus::NeedsManualCheck: return {217, 142, 4, 255};
    case RuleStatus::Skipped: break;
  }
  return palette.text_weak;
}

// Must cover the same statuses as status_colour, since a row combines the results of both.
std::string_view status_icon(RuleStatus status) {
  switch (status) {
    case RuleStatus::Passed: return "circle-check";
    case RuleStatus::Failed: return "circle-x";
    case RuleStatus::NeedsManualCheck: return "circle-help";
    case RuleStatus::Skipped: break;
  }
  return "circle-dashed";
}

void tinted_label(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(colour));
  ui::kit::label(ui, text);
}

// Rule and page stay 0 for requests that don't use them. As 0 is also a real rule number, a reader
// has to look at the kind before trusting either field.
void set_action(A11yState& area, PanelActionKind kind, std::uint8_t rule = 0, std::uint64_t page = 0) {
  area.action = AccessibilityPanelAction{kind, rule, page};
}

// Shifts the cursor for the next item only: with 300 available, an item 32 wide moves right by
// 134. An item wider than the space stays at the left edge, where a negative shift would push it
// out of view.
void centred(float width) {
  const float avail = ImGui::GetContentRegionAvail().x;
  if (width < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) / 2);
}

// Each item is measured and centred just before it is drawn, because every new line puts the
// cursor back at the left.
void accessibility_not_checked(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area) {
  ImGui::Dummy(ImVec2(0, 24));
  centred(32);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ui::kit::paint_icon(ui, at, ImVec2(at.x + 32, at.y + 32), "accessibility", 32, palette.text_weak);
  // The icon is painted at fixed coordinates, so this claims the same square in the layout;
  // without it the message would be drawn over the icon.
  ImGui::Dummy(ImVec2(32, 32));
  ui::kit::space_between(6);
  const std::string_view message = tr("This document hasn't been checked yet.");
  centred(ImGui::CalcTextSize(message.data(), message.data() + message.size()).x);
  tinted_label(ui, message, palette.text_secondary);
  ui::kit::space_between(6);
  const std::string_view start = tr("Check for accessibility");
  centred(ui::kit::text_pill_button_width(ui, start));
  if (ui::kit::text_pill_button(ui, start, true, palette).clicked)
    set_action(area, PanelActionKind::OpenCheckerOptions);
}

// "Report" and "Check again", right to left from the row's right edge.
void accessibility_header_buttons(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area) {
  // Both widths are needed before either button is drawn, since the left one's position depends on
  // the right one's size.
  const std::string_view again = tr("Check again");
  const std::string_view report = tr("Report");
  const float again_width = ui::kit::text_pill_button_width(ui, again);
  const float report_width = ui::kit::text_pill_button_width(ui, report);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Places "Report" so that it ends one item spacing before "Check again". With a right edge of
  // 300, widths of 60 and 80 and a spacing of 8, it starts at 152 and ends at 212, and the second
  // button starts at 220.
  ImGui::SameLine(right - again_width - report_width - ImGui::GetStyle().ItemSpacing.x);
  const auto shown = ui::kit::text_pill_button(ui, report, false, palette);
  ui::kit::hover_text(ui, shown, tr("Show the accessibility report"));
  if (shown.clicked) set_action(area, PanelActionKind::ShowReport);
  ImGui::SameLine(right - again_width);
  if (ui::kit::text_pill_button(ui, again, false, palette).clicked) set_action(area, PanelActionKind::CheckAgain);
}

// The count has to be drawn first, because the buttons join the line of the item before them.
void accessibility_result_header(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area, std::size_t failed) {
  ImGui::AlignTextToFramePadding();
  tinted_label(ui, issue_count_text(failed), palette.text_secondary);
  accessibility_header_buttons(ui, palette, area);
  ui::kit::space_between(6);
}

// True when the chevron or the label was clicked.
bool accessibility_category_header(ui::kit::Ui& ui, const ui::Palette& palette, RuleCategory category, bool expanded,
                                   std::size_t failed) {
  // The id is built from the category's number and not its label, whose text changes with the
  // failure count and the language.
  const std::string key = "a11y-category-" + std::to_string(static_cast<int>(category));
  const std::string_view hover = tr(expanded ? "Collapse" : "Expand");
  const auto chevron =
      ui::kit::icon_button(ui, hover, expanded ? "chevron-down" : "chevron-right", 20, false, palette, {.id = key});
  ImGui::SameLine();
  // Colour and font are set after the chevron is drawn, so they affect the label alone.
  const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(failed > 0 ? kFailedRed : palette.text));
  const FontScope semibold(ui, ui::kSemiboldFamily, 13);
  // Stored before the two clicks are combined: inside the || expression, a click on the chevron
  // would skip drawing the label for that frame.
  const bool label =
      ui::kit::selectable_label(ui, false, category_label_text(category, failed), {.id = key + "-label"}).clicked;
  return chevron.clicked || label;
}

// Called for every visible row at each draw, and returns at once unless this row's menu is open.
// Entries that don't apply stay in the list but are disabled.
void accessibility_issue_menu(ui::kit::Ui& ui, A11yState& area, const RuleResult& result, const std::string& menu_id) {
  const ui::kit::PopupMenuScope menu(ui, menu_id, tr("Issue menu"));
  if (!menu.open()) return;
  ImGui::Dummy(ImVec2(170, 0));
  const auto rule = static_cast<std::uint8_t>(result.rule);
  if (ui::kit::menu_entry(ui, tr("Fix"), fix_available(result))) set_action(area, PanelActionKind::Fix, rule);
  if (ui::kit::menu_entry(ui, tr("Skip Rule"), result.status != RuleStatus::Skipped)) {
    set_action(area, PanelActionKind::SkipRule, rule);
  }
  // Changes the panel directly instead of filling the slot. The row looks at explained_rule after
  // drawing its menu, so the explanation appears in the same frame.
  if (ui::kit::menu_entry(ui, tr("Explain"), true)) toggle_explained(area.panel.explained_rule, rule);
  ImGui::Separator();
  if (ui::kit::menu_entry(ui, tr("Check Again"), true)) set_action(area, PanelActionKind::CheckAgain);
  if (ui::kit::menu_entry(ui, tr("Show Report"), true)) set_action(area, PanelActionKind::ShowReport);
  if (ui::kit::menu_entry(ui, tr("Options\u2026"), true)) set_action(area, PanelActionKind::OpenCheckerOptions);
}

// Explanations and findings sit in a block indented under their row.
class IndentedBlock {
 public:
  IndentedBlock() {
    ImGui::Indent(46);
    ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMax().x - 4);
  }
  // Undoes the constructor's two changes in reverse, whichever way the function is left, and then
  // adds a gap before the next row.
  ~IndentedBlock() {
    ImGui::PopTextWrapPos();
    ImGui::Unindent(46);
    ImGui::Dummy(ImVec2(0, 6));
  }
  // A copy would undo the indent and the wrap position a second time.
  IndentedBlock(const IndentedBlock&) = delete;
  IndentedBlock& operator=(const IndentedBlock&) = delete;
};

void accessibility_rule_explanation(ui::kit::Ui& ui, const ui::Palette& palette, const RuleResult& result) {
  const IndentedBlock block;
  tinted_label(ui, tr(a11y::rule_help(result.rule)), palette.text_secondary);
}

void accessibility_rule_findings(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area,
                                 const RuleResult& result) {
  const IndentedBlock block;
  // Tightens the gap between findings and keeps the horizontal spacing. Declared after the block,
  // it ends first, so the block's closing gap is laid out with the normal spacing.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const a11y::Finding& finding = result.findings[i];
    // All findings use the id "finding"; the index keeps them apart.
    const ui::kit::IdGuard id(static_cast<int>(i));
    tinted_label(ui, finding.message, palette.text_secondary);
    // A finding without a page remains plain text with no click area.
    if (!finding.page) continue;
    // The wrapped line itself takes the click that shows its page.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ui::kit::Response line = ui::kit::custom_widget(
        ui, {.id = "finding", .size = {max.x - min.x, max.y - min.y}, .label = finding.message, .at = min});
    ui::kit::hover_text(ui, line, tr("Go to the page"));
    if (line.hovered) ui.context().set_cursor(ui::shell::CursorShape::PointingHand);
    if (line.clicked) set_action(area, PanelActionKind::GoToPage, 0, *finding.page);
  }
}

// Draws in layers on the row's rectangle: the hover fill, then the icon and the text, so the fill
// never covers them. Below the row come its menu, its explanation and its findings.
void accessibility_rule_row(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area, const RuleResult& result) {
  const auto rule = static_cast<std::uint8_t>(result.rule);
  const ui::kit::IdGuard id(rule);
  const std::string text = rule_row_text(result);
  const float height = 24;
  const auto row = ui::kit::row_button(ui, text, ImVec2(ImGui::GetContentRegionAvail().x, height), false,
                                       {.id = "a11y-rule-" + std::to_string(rule)});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
  const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
  if (row.hovered) list->AddRectFilled(min, max, ui::kit::to_color(palette.hover), 4);
  // Centres the 15-high icon in the 24-high row, 4.5 from the top, and sets it in by 24 so that
  // rows sit under their category's label.
  const ImVec2 icon_at(min.x + 24, min.y + (height - 15) / 2);
  ui::kit::paint_icon(ui, icon_at, ImVec2(icon_at.x + 15, icon_at.y + 15), status_icon(result.status), 15,
                      status_colour(result.status, palette));
  {
    const FontScope row_face(ui, ui::kInterFont, 12.5F);
    list->AddText(ImVec2(min.x + 24 + 15 + 6, min.y + (height - ImGui::GetTextLineHeight()) / 2),
                  ui::kit::to_color(palette.text), text.c_str());
  }
  // A row without findings has nothing to unfold. erase returns how many entries it removed, so 0
  // means the row was folded and is now added.
  if (row.clicked && !result.findings.empty()) {
    if (!area.panel.expanded_rules.erase(rule)) area.panel.expanded_rules.insert(rule);
  }
  const std::string menu_id = "a11y_issue_menu_" + std::to_string(rule);
  // Opening and drawing share one id and happen under the same id guard, so a right click reaches
  // this row's menu.
  if (row.secondary_clicked) ui::kit::open_popup_menu(menu_id);
  accessibility_issue_menu(ui, area, result, menu_id);
  // Only one rule can be explained at a time, since a single optional holds it, while any number
  // of rows can have their findings unfolded.
  if (area.panel.explained_rule == rule) accessibility_rule_explanation(ui, palette, result);
  if (area.panel.expanded_rules.contains(rule)) accessibility_rule_findings(ui, palette, area, result);
}

}  // namespace

// A check is shown only for the document it was run on; after a switch to another document the
// start prompt takes its place.
void accessibility_panel(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area, std::uint64_t active_document) {
  if (!area.check || area.check->document_id != active_document) {
    accessibility_not_checked(ui, palette, area);
    return;
  }
  const std::vector<RuleResult>& results = area.check->results;
  accessibility_result_header(ui, palette, area, failed_count(results));
  for (std::uint8_t c = 0; c < a11y::kCategoryCount; ++c) {
    const auto category = static_cast<RuleCategory>(c);
    const std::vector<const RuleResult*> rows = category_results(results, area.check->checked, category);
    std::size_t failed = 0;
    for (const RuleResult* row : rows) failed += row->status == RuleStatus::Failed ? 1 : 0;
    // The folded categories are the ones stored, so one the user has never touched starts open.
    const bool expanded = !area.panel.collapsed_categories.contains(c);
    // The click changes the stored set, but the local flag still decides this draw, so rows appear
    // or disappear at the next one. A category without rows keeps its heading.
    if (accessibility_category_header(ui, palette, category, expanded, failed)) {
      if (expanded) {
        area.panel.collapsed_categories.insert(c);
      } else {
        area.panel.collapsed_categories.erase(c);
      }
    }
    if (!expanded) continue;
    for (const RuleResult* row : rows) accessibility_rule_row(ui, palette, area, *row);
  }
}

}  // namespace quirelet::gui
