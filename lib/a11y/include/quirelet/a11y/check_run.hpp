#pragma once
// One accessibility check: the pages are walked once, the structure once, then every rule is
// decided in number order.
#include <cstddef>
#include <vector>

#include "quirelet/a11y/rules.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::a11y {

// A rule keeps this many findings and one more line telling how many were dropped.
inline constexpr std::size_t MAX_FINDINGS_PER_RULE = 200;

// 32 results, one per rule in number order, unselected ones Skipped. Only reads the document and
// never fails: what is missing or malformed reads as absent.
[[nodiscard]] std::vector<RuleResult> run_accessibility_check(const cos::CosDocument& doc,
                                                              const AccessibilityCheckOptions& options);

}  // namespace quirelet::a11y
