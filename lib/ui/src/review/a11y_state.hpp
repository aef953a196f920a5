#pragma once
// What the accessibility screens keep for the whole run: the checker options, the last check and
// how its issue list is folded, the rules skipped from the list, the alternate-text drafts, and
// the issue list's request of this frame.
#include <cstdint>
#include <optional>
#include <set>

#include "review/a11y_rules.hpp"

namespace quirelet::gui {

struct A11yState {
  CheckerOptions options;
  std::optional<AccessibilityCheckResult> check;
  AccessibilityPanelState panel;
  // Emptied only by a check started from the options dialog.
  std::set<std::uint8_t> skipped_accessibility_rules;
  std::optional<AltTextState> alt_text;
  std::optional<AccessibilityPanelAction> action;
};

}  // namespace quirelet::gui
