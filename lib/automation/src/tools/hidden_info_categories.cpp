#include "hidden_info_categories.hpp"

#include <algorithm>

namespace quirelet::automation {

using redact::HiddenInfoCategory;

std::optional<HiddenInfoCategory> parse_hidden_info_category(std::string_view text) noexcept {
  const auto found = std::ranges::find(redact::kAllHiddenInfoCategories, text, redact::hidden_info_category_id);
  if (found == redact::kAllHiddenInfoCategories.end()) return std::nullopt;
  return *found;
}

std::string_view hidden_info_category_label(HiddenInfoCategory category) noexcept {
  switch (category) {
    case HiddenInfoCategory::Metadata: return "Metadata";
    case HiddenInfoCategory::Attachments: return "File attachments";
    case HiddenInfoCategory::Comments: return "Comments and markups";
    case HiddenInfoCategory::FormFields: return "Form fields";
    case HiddenInfoCategory::HiddenText: return "Hidden text";
    case HiddenInfoCategory::HiddenLayers: return "Hidden layers";
    case HiddenInfoCategory::Bookmarks: return "Bookmarks";
    case HiddenInfoCategory::LinksActionsScripts: return "Links, actions and JavaScripts";
    case HiddenInfoCategory::PrivateData: return "Private data of other applications";
  }
  return {};
}

}  // namespace quirelet::automation
