/*
 * Walks a tab's image caches and adds up bytes from the texture sizes, reading the view without
 * changing it.
 */
#include "page_view/raster_memory.hpp"

#include <limits>

namespace quirelet::gui {
namespace {

constexpr std::uint64_t kFull = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  // Compares with the room left before adding, since a sum that is too large would already have
  // wrapped to a small number.
  return b > kFull - a ? kFull : a + b;
}

std::uint64_t bytes_of(const PageTexture& texture) {
  return raster_bytes(texture.width(), texture.height());
}
std::uint64_t bytes_of(const PageImage& image) {
  return bytes_of(image.texture);
}

template <class Cache>
std::uint64_t total_bytes(const Cache& cache) {
  std::uint64_t total = 0;
  for (const auto& entry : cache) total = add(total, bytes_of(entry.second));
  return total;
}

}  // namespace

std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height) {
  std::uint64_t pixels = 0;
  std::uint64_t bytes = 0;
  // The product of two 32-bit sides fits in 64 bits; it is the factor of four that can overflow,
  // as for 2^31 by 2^31 pixels.
  if (__builtin_mul_overflow(std::uint64_t{width}, std::uint64_t{height}, &pixels) ||
      __builtin_mul_overflow(pixels, std::uint64_t{4}, &bytes)) {
    return kFull;
  }
  return bytes;
}

// Grid previews are not counted. The thumbnail demand is the count the render step last took, as
// that step empties the demand itself.
RasterMemoryStats raster_memory(const PageViewState& view) {
  return {
      .thumbnail_count = view.thumbnails.size(),
      .thumbnail_bytes = total_bytes(view.thumbnails),
      .page_count = view.page_images.size(),
      .page_bytes = total_bytes(view.page_images),
      .tile_count = view.tiles.size(),
      .tile_bytes = total_bytes(view.tiles),
      .thumbnail_demand = view.thumbnail_demand_taken,
      .pending_requests = view.scheduled_requests.size(),
  };
}

}  // namespace quirelet::gui
