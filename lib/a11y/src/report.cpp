/*
 * Renders rule results as one self-contained HTML page with a summary and a table for each
 * category. build_accessibility_report appends to a single string in page order, and the helpers
 * close every element they open, so their calls can follow one another. File name, date, rule
 * texts and findings pass through escape_html; status labels and category titles are fixed words
 * and go in as they are.
 */
#include "quirelet/a11y/report.hpp"

#include <array>

namespace quirelet::a11y {
namespace {

// The class names Failed and Passed must match what status_short_name returns, or the rows lose
// their colours.
constexpr std::string_view kStyle =
    "body{font:14px/1.45 system-ui,sans-serif;margin:24px;color:#1d1d1f}h1{font-size:22px}h2{font-size:17px;"
    "margin-top:28px}table{border-collapse:collapse;width:100%}th,td{border:1px solid #ccc;padding:6px 8px;"
    "text-align:left;vertical-align:top}th{background:#f2f2f2}.Failed{color:#b3261e;font-weight:600}.Passed{color:"
    "#1e7b34}ul{margin:4px 0 0;padding-left:18px}\n";

// The search resumes after the inserted text. Otherwise replacing "&" with "&amp;" would find its
// own ampersand again and never end. For the same reason the searched text must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void append_summary(std::string& page, std::span<const RuleResult> results) {
  // Indexed by the numeric value of the status, so a fifth status would need a larger array.
  std::array<std::size_t, 4> counts{};
  for (const RuleResult& result : results) ++counts[static_cast<std::size_t>(result.status)];
  page += "<h2>Summary</h2>\n<p>";
  // Failures alone decide the sentence: a run with three manual checks and no failure still reads
  // as no problems found.
  page += counts[static_cast<std::size_t>(RuleStatus::Failed)] > 0
              ? "The checker found problems which may prevent the document from being fully accessible."
              : "The checker found no problems in this document.";
  page += "</p>\n<ul>\n";
  for (const RuleStatus status :
       {RuleStatus::NeedsManualCheck, RuleStatus::Skipped, RuleStatus::Passed, RuleStatus::Failed}) {
    page += "<li>";
    page += status_label(status);
    page += ": " + std::to_string(counts[static_cast<std::size_t>(status)]) + "</li>\n";
  }
  page += "</ul>\n";
}

// The status appears twice, as a CSS class and as visible text. The class uses the short name
// because a space would split "Needs manual check" into three classes.
void append_row(std::string& page, const RuleResult& result) {
  page += "<tr><td>" + escape_html(rule_name(result.rule)) + "</td><td class=\"";
  page += status_short_name(result.status);
  page += "\">";
  page += status_label(result.status);
  page += "</td><td>" + escape_html(rule_description(result.rule));
  if (!result.findings.empty()) {
    page += "<ul>";
    for (const Finding& finding : result.findings) page += "<li>" + escape_html(finding.message) + "</li>";
    page += "</ul>";
  }
  page += "</td></tr>\n";
}

}  // namespace

std::string escape_html(std::string_view text) {
  std::string escaped(text);
  // The ampersand has to go first. If "<" were replaced before it, the resulting "&lt;" would turn
  // into "&amp;lt;" and show as code.
  replace_all(escaped, "&", "&amp;");
  replace_all(escaped, "<", "&lt;");
  replace_all(escaped, ">", "&gt;");
  replace_all(escaped, "\"", "&quot;");
  return escaped;
}

std::string build_accessibility_report(std::span<const RuleResult> results, std::string_view file_name,
                                       std::string_view created) {
  std::string page =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Accessibility Report</title>\n"
      "<style>\n";
  page += kStyle;
  page += "</style></head><body>\n<h1>Accessibility Report</h1>\n";
  page += "<p>Filename: <b>" + escape_html(file_name) + "</b><br>Report created: " + escape_html(created) + "</p>\n";
  append_summary(page, results);
  page += "<h2>Detailed Report</h2>\n";
  // Goes through all results once per category, so rows keep the order of the results. A category
  // without results still gets its heading and an empty table.
  for (std::size_t c = 0; c < kCategoryCount; ++c) {
    const auto category = static_cast<RuleCategory>(c);
    page += "<h3>";
    page += category_title(category);
    page += "</h3>\n<table><tr><th>Rule Name</th><th>Status</th><th>Description</th></tr>\n";
    for (const RuleResult& result : results)
      if (rule_category(result.rule) == category) append_row(page, result);
    page += "</table>\n";
  }
  page += "</body></html>\n";
  return page;
}

}  // namespace quirelet::a11y
