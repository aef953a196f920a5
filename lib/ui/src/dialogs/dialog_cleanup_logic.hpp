#pragma once
// What the clean-up dialogs decide apart from drawing: the rows of hidden information with
// their counts, the categories a removal names, and the notices after removing, sanitizing and
// applying redaction marks.
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

struct HiddenInfoChoice {
  std::uint64_t count = 0;
  redact::HiddenInfoCategory category = redact::HiddenInfoCategory::Metadata;
  bool selected = false;
};

// One row per reported category, chosen when it holds something.
[[nodiscard]] std::vector<HiddenInfoChoice> hidden_info_choices(const redact::HiddenInfoReport& report);
// The chosen categories that hold something, in row order.
[[nodiscard]] std::vector<redact::HiddenInfoCategory> removal_categories(const std::vector<HiddenInfoChoice>& rows);
// "Remove" may be used: a chosen row holds something.
[[nodiscard]] bool removal_allowed(const std::vector<HiddenInfoChoice>& rows);
[[nodiscard]] std::string removal_notice(const std::vector<HiddenInfoChoice>& rows);

[[nodiscard]] std::string redaction_question(std::uint64_t marks);
[[nodiscard]] std::string redaction_notice(std::uint64_t marks);

}  // namespace quirelet::gui
