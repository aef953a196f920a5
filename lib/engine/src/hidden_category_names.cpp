/*
 * Builds the list in one pass, remembering the categories already named: categories A, B, A give
 * the identifiers of A and B, and an empty request gives an empty text.
 */
#include "hidden_category_names.hpp"

#include <algorithm>

#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::engine {

std::string hidden_category_names(const std::vector<HiddenInfoCategory>& hidden) {
  std::vector<HiddenInfoCategory> named;
  std::string names;
  for (const HiddenInfoCategory category : hidden) {
    if (std::ranges::find(named, category) != named.end()) continue;
    named.push_back(category);
    if (!names.empty()) names += ", ";
    names += redact::hidden_info_category_id(category);
  }
  return names;
}

}  // namespace quirelet::engine
