/*
 * Does the checker's work that needs no drawing: page ranges, rule sets, result lists, display
 * texts, alternate-text edits and the preview tile. The functions keep no state of their own and
 * work on what they are given. Page numbers in the options count from 1 and are turned into
 * indexes from 0 by checker_run_options. mark_skipped changes the statuses that the counts, labels
 * and fix_available depend on, so it has to run before them. alt_text_state sets up the drafts
 * that alt_text_edits later compares with the figures.
 */
#include "review/a11y_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

using a11y::AccessibilityRule;
using a11y::RuleCategory;
using a11y::RuleResult;
using a11y::RuleStatus;

// Afterwards 1 <= first_page <= last_page <= page count, with an empty document treated as one
// page. The last page is settled first because it limits the first: a range of 8 to 20 becomes 8
// to 10 with 10 pages, and 5 to 5 with 5 pages.
void clamp_page_range(CheckerOptions& options, std::uint64_t page_count) {
  const std::uint64_t count = std::max<std::uint64_t>(page_count, 1);
  options.last_page = options.last_page == 0 ? 1 : std::min(options.last_page, count);
  options.first_page = options.first_page == 0 ? 1 : std::min(options.first_page, options.last_page);
}

// Returns rule numbers in ascending order, and relies on the rules being numbered from 0 to
// kRuleCount - 1 without gaps.
std::vector<std::uint8_t> category_rules(RuleCategory category) {
  std::vector<std::uint8_t> rules;
  for (std::uint8_t n = 0; n < a11y::kRuleCount; ++n) {
    if (a11y::rule_category(static_cast<AccessibilityRule>(n)) == category) rules.push_back(n);
  }
  return rules;
}

// Rules of other categories keep their setting, and a rule that is already in the wanted state is
// unaffected.
void set_category_rules(CheckerOptions& options, RuleCategory category, bool on) {
  for (const std::uint8_t rule : category_rules(category)) {
    if (on) {
      options.rules.insert(rule);
    } else {
      options.rules.erase(rule);
    }
  }
}

a11y::AccessibilityCheckOptions checker_run_options(const CheckerOptions& options) {
  a11y::AccessibilityCheckOptions run;
  run.rules = options.rules;
  if (!options.all_pages) {
    // Turns the inclusive range counted from 1 into indexes from 0 with an open end: 3 to 5 gives
    // 2, 3 and 4. The maximum before the subtraction stops a first page of 0 from wrapping around,
    // and the one below turns a reversed range such as 9 to 5 into page 9 alone.
    const std::uint64_t first = std::max<std::uint64_t>(options.first_page, 1) - 1;
    const std::uint64_t end = std::max(options.first_page, options.last_page);
    std::vector<std::size_t> pages;
    for (std::uint64_t page = first; page < end; ++page) pages.push_back(static_cast<std::size_t>(page));
    run.pages = std::move(pages);
  }
  return run;
}

// With its findings gone a skipped rule's row can no longer be unfolded, and its new status takes
// it out of the failure counts.
void mark_skipped(std::vector<RuleResult>& results, const std::set<std::uint8_t>& skipped) {
  for (RuleResult& result : results) {
    if (!skipped.contains(static_cast<std::uint8_t>(result.rule))) continue;
    result.status = RuleStatus::Skipped;
    result.findings.clear();
  }
}

// Rules that need a manual check are not counted as issues.
std::size_t failed_count(std::span<const RuleResult> results) {
  return static_cast<std::size_t>(
      std::ranges::count_if(results, [](const RuleResult& r) { return r.status == RuleStatus::Failed; }));
}

// The pointers refer to the caller's results and hold only while that storage is neither freed nor
// resized. Rules outside the checked set are left out, and the order of the results is kept.
std::vector<const RuleResult*> category_results(std::span<const RuleResult> results,
                                                const std::set<std::uint8_t>& checked, RuleCategory category) {
  std::vector<const RuleResult*> found;
  for (const RuleResult& result : results) {
    if (a11y::rule_category(result.rule) == category && checked.contains(static_cast<std::uint8_t>(result.rule))) {
      found.push_back(&result);
    }
  }
  return found;
}

// None, one and many have whole phrases of their own, so each can be translated as a unit.
std::string issue_count_text(std::size_t failed) {
  if (failed == 0) return std::string(ui::tr("No issues found"));
  if (failed == 1) return std::string(ui::tr("1 issue"));
  return ui::fill_placeholders(ui::tr("{n} issues"), {{"n", std::to_string(failed)}});
}

// A category without failures shows its bare title; with 3 it ends in "(3 issues)".
std::string category_label_text(RuleCategory category, std::size_t failed) {
  const std::string label(ui::tr(a11y::category_title(category)));
  if (failed == 0) return label;
  if (failed == 1) return ui::fill_placeholders(ui::tr("{label} (1 issue)"), {{"label", label}});
  return ui::fill_placeholders(ui::tr("{label} ({n} issues)"), {{"label", label}, {"n", std::to_string(failed)}});
}

std::string rule_row_text(const RuleResult& result) {
  return std::string(ui::tr(a11y::rule_name(result.rule))) + " - " +
         std::string(ui::tr(a11y::status_label(result.status)));
}

std::string check_notice(std::size_t failed) {
  if (failed == 0) return std::string(ui::tr("The checker found no problems in this document."));
  if (failed == 1) {
    return std::string(
        ui::tr("The checker found 1 problem which may prevent the document from being fully accessible."));
  }
  return ui::fill_placeholders(
      ui::tr("The checker found {n} problems which may prevent the document from being fully accessible."),
      {{"n", std::to_string(failed)}});
}

// Only these three rules have a fix, and only while they fail; once passed or skipped the menu
// entry is disabled.
bool fix_available(const RuleResult& result) noexcept {
  const bool fixable = result.rule == AccessibilityRule::PrimaryLanguage || result.rule == AccessibilityRule::Title ||
                       result.rule == AccessibilityRule::TabOrder;
  return fixable && result.status == RuleStatus::Failed;
}

// With rule 4 explained, choosing 4 again clears it and choosing 7 replaces it. An empty optional
// equals no rule, so the first choice takes the second branch.
void toggle_explained(std::optional<std::uint8_t>& explained, std::uint8_t rule) noexcept {
  if (explained == rule) {
    explained.reset();
  } else {
    explained = rule;
  }
}

// Repeated endings are removed too: "plan.pdf.pdf" becomes "plan Accessibility Report.html". A
// mixed-case ending such as ".Pdf" stays in the name.
std::string report_file_name(std::string_view display_name) {
  std::string_view name = display_name;
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  while (name.ends_with(".PDF")) name.remove_suffix(4);
  return std::string(name) + " Accessibility Report.html";
}

// Drafts and marks run parallel to the figures, one entry each at the same index. Both are filled
// before the figures are moved away, and a figure without alternate text starts with an empty
// draft.
AltTextState alt_text_state(std::uint64_t document, std::vector<a11y::FigureInfo> figures) {
  AltTextState state;
  state.document = document;
  for (const a11y::FigureInfo& figure : figures) state.drafts.push_back(figure.alt_text.value_or(""));
  state.decorative.assign(figures.size(), 0);
  state.figures = std::move(figures);
  return state;
}

std::vector<engine::EditOperation> alt_text_edits(const AltTextState& state) {
  std::vector<engine::EditOperation> edits;
  for (std::size_t i = 0; i < state.figures.size() && i < state.drafts.size(); ++i) {
    const a11y::FigureInfo& figure = state.figures[i];
    const std::uint32_t element = figure.id.number;
    // The decorative mark wins over the draft, so text typed for such a figure is not written.
    if (i < state.decorative.size() && state.decorative[i] != 0) {
      edits.push_back({engine::EditOperation::MarkFigureDecorative{element}});
      continue;
    }
    // Only a change beyond the white space at either end counts, but what is written is the
    // text as typed.
    const std::string& draft = state.drafts[i];
    // Missing text compares as empty, so a blank draft for such a figure makes no edit, while
    // clearing existing text does make one.
    if (base::trim_unicode_white_space(draft) == base::trim_unicode_white_space(figure.alt_text.value_or(""))) continue;
    edits.push_back({engine::EditOperation::SetAlternateText{draft, element}});
  }
  return edits;
}

namespace {

struct DisplayPoint {
  double x = 0;
  double y = 0;
};

// Maps a page point, whose y grows upwards, to the page as displayed, where y grows downwards from
// the top. u and v are fractions from the left and top of the unrotated box, and display_size is
// that of the rotated page. At 90 degrees the top left corner, u = 0 and v = 0, lands at (w, 0),
// the top right.
DisplayPoint to_display(const render::PageGeometry& page, double x, double y) {
  const auto& box = page.page_box;
  // The lower limit prevents a division by zero for an empty page box.
  const double width = std::max(static_cast<double>(box[2]) - box[0], 0.001);
  const double height = std::max(static_cast<double>(box[3]) - box[1], 0.001);
  const double u = (x - box[0]) / width;
  const double v = (box[3] - y) / height;
  const double w = page.display_size[0];
  const double h = page.display_size[1];
  switch (page.rotation) {
    case 90: return {(1 - v) * w, u * h};
    case 180: return {(1 - u) * w, (1 - v) * h};
    case 270: return {v * w, (1 - u) * h};
    default: return {u * w, v * h};
  }
}

// Clamped before the cast, because converting a negative or too large double to an unsigned
// integer is undefined.
std::uint32_t to_pixels(double value) {
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::clamp(value, 0.0, kMax));
}

}  // namespace

std::optional<PreviewTile> figure_preview_tile(const a11y::FigureInfo& figure,
                                               std::span<const render::PageGeometry> pages) {
  if (!figure.page_index || !figure.bounds || *figure.page_index >= pages.size()) return std::nullopt;
  const render::PageGeometry& page = pages[*figure.page_index];
  const content::Rect& b = *figure.bounds;
  // Two opposite corners are enough since rotation goes in quarter turns, but it can swap which
  // one is left or top, so the edges are sorted out below.
  const DisplayPoint a = to_display(page, b.x0, b.y0);
  const DisplayPoint c = to_display(page, b.x1, b.y1);
  const double left = std::min(a.x, c.x);
  const double top = std::min(a.y, c.y);
  const double right = std::max(a.x, c.x);
  const double bottom = std::max(a.y, c.y);
  const double width = std::max(right - left, 1.0);
  const double height = std::max(bottom - top, 1.0);
  // Fits the figure in 360 by 220 and then keeps the scale between 0.05 and 8. A 720 by 220 figure
  // gets 0.5; a 20 by 20 one would get 11 and is held to 8.
  const double scale = std::min(std::max(std::min(360.0 / width, 220.0 / height), 0.05), 8.0);
  // Rounds outwards so that no edge is cut off: at scale 2, a figure from 10.3 to 50.2 covers
  // pixels 20 to 101.
  const std::uint32_t x0 = to_pixels(std::floor(left * scale));
  const std::uint32_t y0 = to_pixels(std::floor(top * scale));
  const std::uint32_t x1 = std::max<std::uint32_t>(to_pixels(std::ceil(right * scale)), 1);
  const std::uint32_t y1 = std::max<std::uint32_t>(to_pixels(std::ceil(bottom * scale)), 1);
  PreviewTile tile;
  tile.scale = static_cast<float>(scale);
  // The tile holds position and size. A figure with no width can have equal edges, so the size
  // falls back to 1, and the comparison also keeps the unsigned subtraction from wrapping.
  tile.tile = {x0, y0, x1 > x0 ? x1 - x0 : 1, y1 > y0 ? y1 - y0 : 1};
  return tile;
}

}  // namespace quirelet::gui
