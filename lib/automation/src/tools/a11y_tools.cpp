// accessibility_check, accessibility_report, accessibility_fix, accessibility_figures and
// accessibility_set_alt: the accessibility checker, its HTML report, its automatic fixes and the
// figure edits, on an open document. Changes go through the engine, one undo step each.
#include <array>
#include <cstdio>
#include <set>

#include "handlers.hpp"
#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/a11y/report.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/accessibility_fixes.hpp"
#include "quirelet/engine/engine_clock.hpp"

namespace quirelet::automation {
namespace {

using a11y::AccessibilityCheckOptions;
using a11y::AccessibilityRule;
using a11y::RuleCategory;
using a11y::RuleResult;
using a11y::RuleStatus;
using Op = engine::EditOperation;

// The position of an id is the value of its RuleCategory, and the table is read both ways:
// category_id indexes it, and read_categories turns a found position back into the enum. The order
// must therefore follow the enum. Too many ids would not compile, but too few would leave empty
// ones at the end.
constexpr std::array<std::string_view, a11y::kCategoryCount> kCategoryIds = {
    "document", "page_content", "forms", "alternate_text", "tables", "lists", "headings"};

std::string_view category_id(RuleCategory category) {
  return kCategoryIds[static_cast<std::size_t>(category)];
}

std::string_view status_name(RuleStatus status) {
  switch (status) {
    case RuleStatus::Passed: return "passed";
    case RuleStatus::Failed: return "failed";
    case RuleStatus::NeedsManualCheck: return "manual";
    case RuleStatus::Skipped: return "skipped";
  }
  return "skipped";
}

// Stops at the first id that is not known, so one bad entry refuses the whole list. An id given
// twice ends up in the set once.
ArgResult<std::set<std::uint8_t>> read_rule_ids(const Json& args) {
  const auto ids = require_str_list_arg(args, "rules");
  if (!ids) return std::unexpected(ids.error());
  std::set<std::uint8_t> rules;
  for (const std::string_view id : *ids) {
    const auto rule = a11y::rule_from_id(id);
    if (!rule) return std::unexpected(ToolError::invalid_argument("unknown rule " + std::string(id)));
    rules.insert(static_cast<std::uint8_t>(*rule));
  }
  return rules;
}

ArgResult<std::set<RuleCategory>> read_categories(const Json& args) {
  const auto names = require_str_list_arg(args, "categories");
  if (!names) return std::unexpected(names.error());
  std::set<RuleCategory> categories;
  for (const std::string_view name : *names) {
    const auto* found = std::ranges::find(kCategoryIds, name);
    if (found == kCategoryIds.end())
      return std::unexpected(ToolError::invalid_argument("unknown category " + std::string(name)));
    // The id forms is at position 2, so it becomes the category with value 2.
    categories.insert(static_cast<RuleCategory>(found - kCategoryIds.begin()));
  }
  return categories;
}

// Builds the selection in a fixed order: all fills the set, rules replaces it, and categories then
// removes what lies outside the named categories. With rules and categories both given, a rule has
// to satisfy both. Without all or rules, the narrowing starts from the default set of
// AccessibilityCheckOptions.
ArgResult<AccessibilityCheckOptions> read_accessibility_check_options(ToolSession& session, const Json& args) {
  AccessibilityCheckOptions options;
  const auto all = get_bool_arg(args, "all");
  if (!all) return std::unexpected(all.error());
  // Rule numbers run from 0 to kRuleCount - 1. The counter is eight bits wide, so kRuleCount has
  // to stay at 255 or below; above that, n would wrap to 0 and the loop would not end.
  if (all->value_or(false))
    for (std::uint8_t n = 0; n < a11y::kRuleCount; ++n) options.rules.insert(n);
  if (find_arg(args, "rules") != nullptr) {
    auto rules = read_rule_ids(args);
    if (!rules) return std::unexpected(rules.error());
    // The set is replaced, not extended, so an explicit list of rules wins over all.
    options.rules = std::move(*rules);
  }
  if (find_arg(args, "categories") != nullptr) {
    const auto categories = read_categories(args);
    if (!categories) return std::unexpected(categories.error());
    std::erase_if(options.rules, [&](std::uint8_t n) {
      return !categories->contains(a11y::rule_category(static_cast<AccessibilityRule>(n)));
    });
  }
  // This read checks the type and tells whether pages was given; resolve_page_list then turns the
  // argument into page indices. Without the argument, options.pages keeps its default.
  const auto pages = get_int_list_arg(args, "pages");
  if (!pages) return std::unexpected(pages.error());
  if (*pages) {
    auto indices = resolve_page_list(session.engine.sessions, args);
    if (!indices) return std::unexpected(indices.error());
    options.pages = std::move(*indices);
  }
  return options;
}

// Only the checked rules are listed; a rule left out of the selection does not appear.
Json accessibility_results_json(std::span<const RuleResult> results, const std::set<std::uint8_t>& checked) {
  // Indexed by the value of RuleStatus. The answer below reads 0 as passed, 1 as failed, 2 as
  // manual and 3 as skipped, so reordering the enum would swap the totals without any compile
  // error.
  std::array<std::uint64_t, 4> counts{};
  Json list = Json::array();
  for (const RuleResult& result : results) {
    if (!checked.contains(static_cast<std::uint8_t>(result.rule))) continue;
    ++counts[static_cast<std::size_t>(result.status)];
    Json findings = Json::array();
    for (const a11y::Finding& finding : result.findings) {
      Json page = nullptr;
      // Page indices count from 0 inside and from 1 in the answer, so index 4 is shown as page 5.
      // A finding that belongs to no page keeps null.
      if (finding.page) page = *finding.page + 1;
      findings.push_back(Json{{"message", finding.message}, {"page", page}});
    }
    list.push_back(Json{{"category", category_id(a11y::rule_category(result.rule))},
                        {"findings", std::move(findings)},
                        {"name", a11y::rule_name(result.rule)},
                        {"rule", a11y::rule_id(result.rule)},
                        {"status", status_name(result.status)}});
  }
  return Json{{"failed", counts[1]},
              {"manual", counts[2]},
              {"passed", counts[0]},
              {"results", std::move(list)},
              {"skipped", counts[3]}};
}

// What a check leaves behind for check and report. The document pointer is borrowed from the
// session's list and must not be used after an edit, which may change that list.
struct CheckOutcome {
  std::vector<RuleResult> results;
  AccessibilityCheckOptions options;
  const engine::DocumentSession* document = nullptr;
};

ArgResult<CheckOutcome> run_check(ToolSession& session, const Json& args) {
  auto options = read_accessibility_check_options(session, args);
  if (!options) return std::unexpected(options.error());
  const auto document = resolve_document(std::as_const(session.engine.sessions), args);
  if (!document) return std::unexpected(document.error());
  // A session can be open without a parsed document. Here that is an error, because an empty
  // result could be mistaken for a document without problems.
  if (!(*document)->document) return std::unexpected(ToolError::failure("the document can't be read for checking"));
  auto results = a11y::run_accessibility_check(*(*document)->document, *options);
  // The options are moved only now, after the check has read them; the callers need the rule set
  // to filter the results.
  return CheckOutcome{std::move(results), std::move(*options), *document};
}

std::expected<Json, ToolError> check(ToolSession& session, const Json& args) {
  auto outcome = run_check(session, args);
  if (!outcome) return std::unexpected(outcome.error());
  return accessibility_results_json(outcome->results, outcome->options.rules);
}

// Pads with zeros, so year 2031, month 4 and day 9 give 2031-04-09. snprintf never writes past the
// buffer and cuts off text that would not fit.
std::string local_date_text(const engine::LocalDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  return text;
}

// Runs the check first and looks at path afterwards, so a bad selection is reported before a bad
// path. The results are returned only if the HTML file was written; the answer is that of check
// with the resolved path added.
std::expected<Json, ToolError> report(ToolSession& session, const Json& args) {
  auto outcome = run_check(session, args);
  if (!outcome) return std::unexpected(outcome.error());
  const auto path = require_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  const auto target = resolve_tool_path(session, *path, true);
  if (!target) return std::unexpected(target.error());
  const std::string page = a11y::build_accessibility_report(
      outcome->results, outcome->document->display_name, local_date_text(engine::current_local_date(session.engine)));
  // The bytes are a view of page, which has to stay alive and unchanged until atomic_write
  // returns.
  const std::span<const std::uint8_t> bytes = base::byte_view(page);
  if (auto written = atomic_write(*target, bytes); !written) return std::unexpected(written.error());
  Json answer = accessibility_results_json(outcome->results, outcome->options.rules);
  answer["path"] = convert_path_to_text(*target);
  return answer;
}

// Keeps apart an argument that is absent, which gives an empty optional, and one of the wrong
// type, which is an error. The view points into args, so it must not outlive them.
ArgResult<std::optional<std::string_view>> optional_string(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
  return std::string_view(value->get_ref<const std::string&>());
}

// Applies the automatic fix for one rule and then checks that rule again, so the status returned
// describes the document after the edit. It can still be failed, because a successful edit does
// not by itself mean that the rule passes.
std::expected<Json, ToolError> fix(ToolSession& session, const Json& args) {
  const auto id = require_str_arg(args, "rule");
  if (!id) return std::unexpected(id.error());
  const auto rule = a11y::rule_from_id(*id);
  if (!rule) return std::unexpected(ToolError::invalid_argument("unknown rule " + std::string(*id)));
  const auto document = resolve_document(std::as_const(session.engine.sessions), args);
  if (!document) return std::unexpected(document.error());
  const auto value = optional_string(args, "value");
  if (!value) return std::unexpected(value.error());
  auto operation = engine::accessibility_fix_operation(**document, *rule, *value);
  if (!operation) return std::unexpected(ToolError::failure(operation.error()));
  if (auto applied = apply_document_edit(session, args, *operation); !applied) return std::unexpected(applied.error());
  // The pointer from before the edit may be stale, so the check below runs on a document looked up
  // anew.
  const auto changed = resolve_document(std::as_const(session.engine.sessions), args);
  if (!changed) return std::unexpected(changed.error());
  if (!(*changed)->document) return std::unexpected(ToolError::failure("the document can't be read"));
  AccessibilityCheckOptions options;
  // Only the fixed rule is checked again. If the check returns no result for it, the status stays
  // skipped.
  options.rules = {static_cast<std::uint8_t>(*rule)};
  std::string_view status = "skipped";
  for (const RuleResult& result : a11y::run_accessibility_check(*(*changed)->document, options))
    if (result.rule == *rule) status = status_name(result.status);
  return Json{{"rule", *id}, {"status", status}};
}

Json figure_json(const engine::DocumentSession& document, const a11y::FigureInfo& figure) {
  Json rect = nullptr;
  // A rectangle needs a page, bounds and a page index that exists in the inspection. The range
  // test must come first, since the geometry for that page is dereferenced without a further test.
  // If one of the three is missing, rect is null.
  if (figure.page_index && figure.bounds && *figure.page_index < document.inspection.pages.size()) {
    const auto geometry = comment_page_geometry(document, *figure.page_index);
    const content::Rect& b = *figure.bounds;
    const auto display = geometry->to_display_rect(
        {static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1), static_cast<float>(b.y1)});
    rect = Json::array({display[0], display[1], display[2], display[3]});
  }
  Json alt = nullptr;
  // Null means the figure has no alternate text at all, which differs from a text that is present
  // but empty.
  if (figure.alt_text) alt = *figure.alt_text;
  Json page = nullptr;
  if (figure.page_index) page = *figure.page_index + 1;
  return Json{{"alt", alt}, {"figure", figure.id.number}, {"page", page}, {"rect", rect}};
}

std::expected<Json, ToolError> figures(ToolSession& session, const Json& args) {
  const auto document = resolve_document(std::as_const(session.engine.sessions), args);
  if (!document) return std::unexpected(document.error());
  std::vector<a11y::FigureInfo> listed;
  // Unlike run_check, a document that can't be read is no error here: the answer is a count of 0
  // and an empty list.
  if ((*document)->document) listed = a11y::list_figures(*(*document)->document);
  Json list = Json::array();
  for (const a11y::FigureInfo& figure : listed) list.push_back(figure_json(**document, figure));
  return Json{{"count", listed.size()}, {"figures", std::move(list)}};
}

// Marks a figure as decorative or sets its alternate text, as a single edit operation. The figure
// is named by the number that figure_json reports, and the answer is the list of figures read
// again after the edit.
std::expected<Json, ToolError> set_alt(ToolSession& session, const Json& args) {
  const auto figure = require_int_arg(args, "figure");
  if (!figure) return std::unexpected(figure.error());
  // The limit is the largest 32-bit unsigned value. Without this test the cast below would wrap,
  // and 4294967296 would silently address figure 0.
  if (*figure < 0 || *figure > 4294967295LL)
    return std::unexpected(ToolError::invalid_argument("figure must be a figure number from accessibility_figures"));
  const auto number = static_cast<std::uint32_t>(*figure);
  const auto decorative = get_bool_arg(args, "decorative");
  if (!decorative) return std::unexpected(ToolError::invalid_argument("decorative must be true or false"));
  std::optional<Op> operation;
  // When decorative is true, alt is not even read, so a value given with it has no effect. False
  // and absent both lead to the alternate text.
  if (decorative->value_or(false)) {
    operation = Op::MarkFigureDecorative{number};
  } else {
    const auto alt = optional_string(args, "alt");
    if (!alt) return std::unexpected(ToolError::invalid_argument("alt must be a string"));
    std::optional<std::string> text;
    // Without an alt argument the text stays empty as an optional, and the operation receives no
    // text instead of an empty string.
    if (*alt) text = std::string(**alt);
    operation = Op::SetAlternateText{std::move(text), number};
  }
  if (auto applied = apply_document_edit(session, args, *operation); !applied) return std::unexpected(applied.error());
  return figures(session, args);
}

// This and the handlers below give the functions above the signature the table needs; json_output
// turns the value or the error into a ToolResult.
ToolResult accessibility_check_tool(ToolSession& session, const Json& args) {
  return json_output(check(session, args));
}
ToolResult handle_accessibility_report(ToolSession& session, const Json& args) {
  return json_output(report(session, args));
}
ToolResult handle_accessibility_fix(ToolSession& session, const Json& args) {
  return json_output(fix(session, args));
}
ToolResult handle_accessibility_figures(ToolSession& session, const Json& args) {
  return json_output(figures(session, args));
}
ToolResult handle_accessibility_set_alt(ToolSession& session, const Json& args) {
  return json_output(set_alt(session, args));
}

}  // namespace

std::span<const HandlerRow> a11y_handler_rows() {
  // The rows are static because the returned span only refers to them; a local array would be gone
  // once the function returns.
  static constexpr HandlerRow kRows[] = {
      {"accessibility_check", accessibility_check_tool},       {"accessibility_report", handle_accessibility_report},
      {"accessibility_fix", handle_accessibility_fix},         {"accessibility_figures", handle_accessibility_figures},
      {"accessibility_set_alt", handle_accessibility_set_alt},
  };
  return kRows;
}

}  // namespace quirelet::automation
