#pragma once
// What the accessibility screens decide without drawing: the checker options and the page range
// they hand the checker, the issue list's counts, labels and actions, and the alternate-text
// drafts with the edits they become and the tile a figure's preview is drawn from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page_view/page_texture.hpp"
#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/rules.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::gui {

// The choices of the checker options dialog, kept for the run and not saved.
struct CheckerOptions {
  std::set<std::uint8_t> rules = a11y::default_rule_selection();
  std::uint64_t first_page = 1;  // 1-based
  std::uint64_t last_page = 1;
  a11y::RuleCategory category = a11y::RuleCategory::Document;
  bool all_pages = true;
  bool create_report = false;
  bool show_on_start = true;
};

// Pulls the range into 1 … `page_count` (a count of 0 counts as 1), the first page never past
// the last.
void clamp_page_range(CheckerOptions& options, std::uint64_t page_count);
// The rule numbers of `category`, in rule order.
[[nodiscard]] std::vector<std::uint8_t> category_rules(a11y::RuleCategory category);
// Inserts (`on`) or removes every rule of `category`; other categories keep theirs.
void set_category_rules(CheckerOptions& options, a11y::RuleCategory category, bool on);
// The rules and pages a run checks: every page, or `first_page` … max(first, last) as 0-based
// indices, so a last page below the first checks the first alone.
[[nodiscard]] a11y::AccessibilityCheckOptions checker_run_options(const CheckerOptions& options);

// The last check of a document: one for the whole window.
struct AccessibilityCheckResult {
  std::uint64_t document_id = 0;
  // One result per rule, as the checker gives them; the rules left out of the run read Skipped
  // there and are not listed.
  std::vector<a11y::RuleResult> results;
  std::set<std::uint8_t> checked;
};

// How the issue list is folded and explained; kept across checks and documents.
struct AccessibilityPanelState {
  std::set<std::uint8_t> collapsed_categories;
  std::set<std::uint8_t> expanded_rules;
  std::optional<std::uint8_t> explained_rule;
};

enum class PanelActionKind : std::uint8_t { Fix, SkipRule, CheckAgain, ShowReport, OpenCheckerOptions, GoToPage };

// What one frame of the issue list asked for; the last writer in a frame wins.
struct AccessibilityPanelAction {
  PanelActionKind kind = PanelActionKind::CheckAgain;
  std::uint8_t rule = 0;
  std::uint64_t page = 0;  // 0-based
};

// The rules the user skipped from the list read Skipped and lose their findings.
void mark_skipped(std::vector<a11y::RuleResult>& results, const std::set<std::uint8_t>& skipped);
[[nodiscard]] std::size_t failed_count(std::span<const a11y::RuleResult> results);
// The checked results of `category`, in result order.
[[nodiscard]] std::vector<const a11y::RuleResult*> category_results(std::span<const a11y::RuleResult> results,
                                                                    const std::set<std::uint8_t>& checked,
                                                                    a11y::RuleCategory category);
// "No issues found", "1 issue" or "{n} issues", translated.
[[nodiscard]] std::string issue_count_text(std::size_t failed);
// The category's name alone without a failed rule, else "{label} (1 issue)" or "{label} ({n} issues)".
[[nodiscard]] std::string category_label_text(a11y::RuleCategory category, std::size_t failed);
// The row's "{rule} - {status}".
[[nodiscard]] std::string rule_row_text(const a11y::RuleResult& result);
// The status-line notice after a check that found `failed` problems, translated.
[[nodiscard]] std::string check_notice(std::size_t failed);
// Only a failed language, title or tab-order rule has a fix.
[[nodiscard]] bool fix_available(const a11y::RuleResult& result) noexcept;
// Toggles `rule` in `explained`: the same rule hides the explanation, another moves it there.
void toggle_explained(std::optional<std::uint8_t>& explained, std::uint8_t rule) noexcept;
// "{name} Accessibility Report.html", the name without its ".pdf" and then ".PDF" endings.
[[nodiscard]] std::string report_file_name(std::string_view display_name);

// The alternate-text drafts of one document's figures; nothing is written until they are saved.
struct AltTextState {
  std::uint64_t document = 0;
  std::vector<a11y::FigureInfo> figures;
  std::vector<std::string> drafts;
  std::vector<std::uint8_t> decorative;  // one flag per figure
  std::size_t current = 0;
  std::size_t preview_figure = 0;
  std::optional<PageTexture> preview;
};

// Drafts start as the figures' present texts, no figure decorative, the first one shown.
[[nodiscard]] AltTextState alt_text_state(std::uint64_t document, std::vector<a11y::FigureInfo> figures);
// One edit per changed figure, in figure order: a decorative mark, or else the trimmed draft when
// it differs from the present text (a missing text counts as empty).
[[nodiscard]] std::vector<engine::EditOperation> alt_text_edits(const AltTextState& state);

struct PreviewTile {
  render::RenderTile tile;
  float scale = 1;
};
// The tile of the displayed page that shows the figure's box, at a scale that fits it into
// 360 x 220 points (raised to 0.05, capped at 8); none without a page, a box, or a page in range.
[[nodiscard]] std::optional<PreviewTile> figure_preview_tile(const a11y::FigureInfo& figure,
                                                             std::span<const render::PageGeometry> pages);

}  // namespace quirelet::gui
