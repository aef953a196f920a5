#include "commands/catalogue_screens.hpp"

#include <algorithm>

namespace quirelet::gui {
namespace {

constexpr BuiltCatalogueItem kBuiltItems[] = {
    {"js.console", "tools.js_console"},
    {"js.document", "tools.document_js"},
    // The audit is reached through the optimizer, which leads to it and back.
    {"optimize.audit", "optimize.advanced"},
};

}  // namespace

std::optional<BuiltCatalogueItem> built_catalogue_item(std::string_view id) noexcept {
  const auto* found = std::ranges::find(kBuiltItems, id, &BuiltCatalogueItem::item);
  if (found == std::end(kBuiltItems)) return std::nullopt;
  return *found;
}

bool catalogue_item_ready(const engine::ToolItem& item) noexcept {
  return item.status.kind == engine::ToolStatus::Kind::Available || built_catalogue_item(item.command).has_value();
}

}  // namespace quirelet::gui
