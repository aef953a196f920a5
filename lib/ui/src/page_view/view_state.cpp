#include "page_view/view_state.hpp"

#include <algorithm>

namespace quirelet::gui {

void PageViewState::request_thumbnail(std::uint64_t page, bool visible, std::uint64_t page_count) {
  constexpr std::size_t kMostPages = 256;
  if (page >= page_count) return;
  if (const auto found = thumbnail_demand.find(page); found != thumbnail_demand.end()) {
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

void PageViewState::invalidate_page_images() {
  for (auto& [page, image] : page_images) image.zoom_key = kStaleKey;
  for (const auto& [page, image] : thumbnails) stale_thumbnails.insert(page);
  // A tile cannot be marked stale without matching the current key again, so tiles go.
  tiles.clear();
  render_errors.clear();
  render_wait_since.clear();
  scheduled_requests.clear();
  page_texts.clear();
  failed_texts.clear();
  selection.reset();
  search_hits.clear();
  current_hit.reset();
}

void PageViewState::release_textures() {
  page_images.clear();
  thumbnails.clear();
  thumbnail_demand.clear();
  stale_thumbnails.clear();
  tiles.clear();
  render_wait_since.clear();
  wanted_requests.clear();
  visible_pages.clear();
}

}  // namespace quirelet::gui
