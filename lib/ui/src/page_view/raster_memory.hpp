#pragma once
// How much image memory a tab holds: its thumbnails, whole pages and tiles, by count and by
// bytes, and how much drawing it still waits for.
#include <cstdint>

#include "page_view/view_state.hpp"

namespace quirelet::gui {

struct RasterMemoryStats {
  std::uint64_t thumbnail_count = 0;
  std::uint64_t thumbnail_bytes = 0;
  std::uint64_t page_count = 0;
  std::uint64_t page_bytes = 0;
  std::uint64_t tile_count = 0;
  std::uint64_t tile_bytes = 0;
  std::uint64_t thumbnail_demand = 0;
  std::uint64_t pending_requests = 0;
};

// Four bytes a pixel; a size past the counter's range gives its largest value, and so do sums.
[[nodiscard]] std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height);

[[nodiscard]] RasterMemoryStats raster_memory(const PageViewState& view);

}  // namespace quirelet::gui
