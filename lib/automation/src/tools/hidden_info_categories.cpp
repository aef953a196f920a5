/*
 * Finds a category by comparing the text with the id of each entry in the redaction library's
 * list, so a category added there is recognised here unchanged.
 */
#include "hidden_info_categories.hpp"

#include <algorithm>

namespace quirelet::automation {

using redact::HiddenInfoCategory;

std::optional<HiddenInfoCategory> parse_hidden_info_category(std::string_view text) noexcept {
  const auto found = std::ranges::find(redact::kAllHiddenInfoCategories, text, redact::hidden_info_category_id);
  if (found == redact::kAllHiddenInfoCategories.end()) return std::nullopt;
  return *found;
}

}  // namespace quirelet::automation
