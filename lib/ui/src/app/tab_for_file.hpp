#pragma once
// Which tab already shows a file, so that opening it again brings that tab forward.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "app/document_tab.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

// The first tab whose document was read from `path` (the same file under another spelling of
// its path counts too); none when no tab shows it.
[[nodiscard]] std::optional<std::size_t> tab_for_file(std::span<const DocumentTab> tabs, const engine::Engine& engine,
                                                      const std::string& path);

}  // namespace quirelet::gui
