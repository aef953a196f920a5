#pragma once
// Tool catalogue items that the catalogue still marks as planned although the window already has
// their screens under command rows of its own. The tools panel and the palette show them ready, and
// choosing one opens its screen instead of saying when it comes.
#include <optional>
#include <string_view>

#include "quirelet/engine/tool_info.hpp"

namespace quirelet::gui {

struct BuiltCatalogueItem {
  std::string_view item;
  // The command row that opens the screen.
  std::string_view command;
};

// The built screen of the catalogue item `id` (exact match), or nothing.
[[nodiscard]] std::optional<BuiltCatalogueItem> built_catalogue_item(std::string_view id) noexcept;
// Ready in the catalogue, or carried by a built screen.
[[nodiscard]] bool catalogue_item_ready(const engine::ToolItem& item) noexcept;

}  // namespace quirelet::gui
