#include "view_state.hpp"

namespace quirelet::gui {

void PageViewState::invalidate_page_images() {
  for (auto& [page, image] : page_images) image.zoom_key = kStaleKey;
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
  tiles.clear();
  render_wait_since.clear();
  wanted_requests.clear();
  visible_pages.clear();
}

}  // namespace quirelet::gui
