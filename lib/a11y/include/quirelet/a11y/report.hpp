#pragma once
// The accessibility report: one self-contained HTML page in UTF-8 with a summary by status and
// a table per rule category.
#include <span>
#include <string>
#include <string_view>

#include "quirelet/a11y/rules.hpp"

namespace quirelet::a11y {

// Keeps the order of `results` within each category; cannot fail.
[[nodiscard]] std::string build_accessibility_report(std::span<const RuleResult> results, std::string_view file_name,
                                                     std::string_view created);
// & < > and the double quote as entities; "&" goes first so nothing is escaped twice.
[[nodiscard]] std::string escape_html(std::string_view text);

}  // namespace quirelet::a11y
