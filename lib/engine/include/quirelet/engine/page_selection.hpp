#pragma once
// Narrowing a list of pages by parity and by orientation, as the page tools offer it.
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

// The indices of `pages`, in their order, that are below the page count and pass both filters.
// `parity`: 0 all, 1 odd zero-based indices (page numbers 2, 4, ...), 2 even ones (1, 3, ...).
// `orientation`, by the displayed size: 0 all, 1 landscape (height below width), 2 portrait
// (width at most height, so square pages count as portrait).
[[nodiscard]] std::vector<std::uint64_t> select_pages_by_orientation(std::span<const render::PageInfo> page_sizes,
                                                                     std::span<const std::uint64_t> pages,
                                                                     std::uint8_t parity, std::uint8_t orientation);

}  // namespace quirelet::engine
