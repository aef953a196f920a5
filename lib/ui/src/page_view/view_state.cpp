/*
 * Keeps the drawn images of a document view and the lists of what is still to be drawn, and adds
 * up the memory those images take. Requests for thumbnails and previews are only recorded here,
 * with duplicates merged. When content changes, whole-page images, previews and thumbnails are
 * marked stale rather than dropped, so there is still something to show, while tiles and text data
 * are discarded. Dropping the images themselves is a separate step.
 */
#include "page_view/view_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "page_view/schedule_plan.hpp"

namespace quirelet::gui {
namespace {

// Doubles as the "too large to count" result: sums and sizes stop here instead of wrapping round
// to a small number.
constexpr std::uint64_t kFull = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  // Compares against the room left above a, because a + b could already have wrapped. With a =
  // kFull - 5 and b = 10, the room is 5, so the result is kFull.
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

// Counts four bytes for each pixel, so 100 by 50 gives 20000. A zero side gives 0, and a product
// beyond 64 bits gives kFull.
std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height) {
  std::uint64_t pixels = 0;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(std::uint64_t{width}, std::uint64_t{height}, &pixels) ||
      __builtin_mul_overflow(pixels, std::uint64_t{4}, &bytes)) {
    return kFull;
  }
  return bytes;
}

// Rounds to a whole percent, so 0.125 becomes 12.5 and then 13. NaN, infinity, or a zoom that
// overflows when multiplied by 100 gives no value.
std::optional<double> zoom_percent(float zoom) {
  const float percent = std::round(zoom * 100.0F);  // halves away from zero
  if (!std::isfinite(percent)) return std::nullopt;
  return static_cast<double>(percent);
}

RasterMemoryStats PageViewState::raster_memory() const {
  return {
      .thumbnail_count = thumbnails.size(),
      .thumbnail_bytes = total_bytes(thumbnails),
      .page_count = page_images.size(),
      .page_bytes = total_bytes(page_images),
      .tile_count = tiles.size(),
      .tile_bytes = total_bytes(tiles),
      .thumbnail_demand = thumbnail_demand_taken,
      .pending_requests = scheduled_requests.size(),
      .preview_count = grid_previews.size(),
      .preview_bytes = total_bytes(grid_previews),
  };
}

// Holds at most 256 distinct pages. When it is full, a page that is merely near is dropped, and so
// is a visible one if every entry is already visible.
void PageViewState::request_thumbnail(std::uint64_t page, bool visible, std::uint64_t page_count) {
  constexpr std::size_t kMostPages = 256;
  if (page >= page_count) return;
  if (const auto found = thumbnail_demand.find(page); found != thumbnail_demand.end()) {
    // A repeated request can raise a page to visible but never lower it, so the order of calls
    // within a round doesn't matter.
    found->second = found->second || visible;
    return;
  }
  if (thumbnail_demand.size() < kMostPages) {
    thumbnail_demand.emplace(page, visible);
    return;
  }
  if (!visible) return;
  // A page on screen takes the place of one that is only near it.
  const auto hidden = std::ranges::find_if(thumbnail_demand, [](const auto& entry) { return !entry.second; });
  if (hidden == thumbnail_demand.end()) return;
  thumbnail_demand.erase(hidden);
  thumbnail_demand.emplace(page, true);
}

void PageViewState::show_without_sharp_thumbnail(std::uint64_t page) {
  if (std::ranges::find(visible_without_sharp_thumbnail, page) == visible_without_sharp_thumbnail.end())
    visible_without_sharp_thumbnail.push_back(page);
}

// Returns the held preview even if it is stale, or null if there is none. The first wish for a
// page stands: asking again at another scale leaves the recorded scale as it was.
void* PageViewState::request_preview(std::uint64_t page, float scale) {
  show_without_sharp_thumbnail(page);
  // Every preview shares the one key: whether a held preview still serves is told by its width.
  if (std::ranges::none_of(preview_wishes, [page](const render::RenderRequest& r) { return r.page == page; })) {
    render::RenderRequest request;
    request.page = page;
    request.scale = scale;
    request.zoom_key = kPreviewKeyBit;
    preview_wishes.push_back(request);
  }
  const auto found = grid_previews.find(page);
  return found != grid_previews.end() ? found->second.texture.handle() : nullptr;
}

void PageViewState::invalidate_page_images() {
  for (auto& [page, image] : page_images) image.zoom_key = kStaleKey;
  // A preview of the old state stays on show until the new one is drawn.
  for (auto& [page, image] : grid_previews) image.zoom_key = kStaleKey;
  // Thumbnails are tracked as stale in a separate set, and their textures stay in place.
  for (const auto& [page, image] : thumbnails) stale_thumbnails.insert(page);
  // A tile cannot be marked stale without matching the current key again, so tiles go.
  tiles.clear();
  render_errors.clear();
  render_wait_since.clear();
  scheduled_requests.clear();
  page_texts.clear();
  failed_texts.clear();
  text_selection.reset();
  search_hits.clear();
  current_hit.reset();
}

// Does for one page what invalidate_page_images does for all; other pages keep their images, texts
// and hits.
void PageViewState::forget_page(std::uint64_t page) {
  if (const auto image = page_images.find(page); image != page_images.end()) image->second.zoom_key = kStaleKey;
  if (const auto preview = grid_previews.find(page); preview != grid_previews.end()) {
    preview->second.zoom_key = kStaleKey;
  }
  if (thumbnails.contains(page)) stale_thumbnails.insert(page);
  std::erase_if(tiles, [page](const auto& tile) { return tile.first.page == page; });
  render_errors.erase(page);
  render_wait_since.erase(page);
  std::erase_if(scheduled_requests, [page](const render::RenderRequest& r) { return r.page == page; });
  page_texts.erase(page);
  failed_texts.erase(page);
  if (text_selection && text_selection->page == page) text_selection.reset();
  std::erase_if(search_hits, [page](const SearchHit& hit) { return hit.page == page; });
  // Cleared even when the current hit was on another page, since the list of hits may just have
  // shrunk.
  current_hit.reset();
}

// Unlike invalidation, this leaves no old image to show. Page texts, the selection and search
// results are kept.
void PageViewState::release_textures() {
  page_images.clear();
  thumbnails.clear();
  thumbnail_demand.clear();
  grid_previews.clear();
  visible_without_sharp_thumbnail.clear();
  preview_wishes.clear();
  stale_thumbnails.clear();
  tiles.clear();
  render_wait_since.clear();
  wanted_requests.clear();
  visible_pages.clear();
}

std::optional<PageTexture> page_image_cache_remove(std::unordered_map<TileKey, PageTexture, TileKeyHash>& tiles,
                                                   const TileKey& key) {
  auto found = tiles.find(key);
  if (found == tiles.end()) return std::nullopt;
  // The texture must be moved out before the erase, which destroys the map's entry. The caller
  // then owns it.
  std::optional<PageTexture> texture(std::move(found->second));
  tiles.erase(found);
  return texture;
}

}  // namespace quirelet::gui
