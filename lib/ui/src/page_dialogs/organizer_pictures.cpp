#include "page_dialogs/organizer_pictures.hpp"

#include <algorithm>
#include <bit>
#include <map>

namespace quirelet::gui {
namespace {

// The scale a held preview was drawn at, read back from the key it was asked for under.
float preview_scale(std::uint64_t zoom_key) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(zoom_key));
}

void follow(std::map<std::uint64_t, PageImage>& cache, const std::vector<std::optional<std::uint64_t>>& before) {
  std::map<std::uint64_t, PageImage> moved;
  for (std::uint64_t now = 0; now < before.size(); ++now) {
    const auto it = before[now] ? cache.find(*before[now]) : cache.end();
    // A page that now stands twice keeps its picture at its first place only.
    if (it != cache.end() && it->second.texture.handle() != nullptr) moved.emplace(now, std::move(it->second));
  }
  cache = std::move(moved);
}

}  // namespace

bool preview_width_fits(std::uint32_t have, float needed) {
  if (needed <= 0) return true;
  const float ratio = static_cast<float>(have) / needed;
  return ratio >= 0.9F && ratio <= 1.6F;
}

const PageTexture* cell_picture(PageViewState& view, const CellPictureWish& wish) {
  view.request_thumbnail(wish.page, wish.visible, wish.page_count);
  const auto thumb = view.thumbnails.find(wish.page);
  const PageTexture* thumbnail = thumb != view.thumbnails.end() ? &thumb->second.texture : nullptr;
  if (thumbnail != nullptr && static_cast<float>(thumbnail->width()) >= 0.9F * wish.needed_px) return thumbnail;
  const auto held = view.grid_previews.find(wish.page);
  if (wish.visible && !view.render_errors.contains(wish.page)) {
    // A preview of this state of the document that serves the paper is asked for at the scale
    // it was drawn at, so that small changes of the layout draw nothing anew.
    float scale = wish.needed_px / std::max(wish.page_width, 1.0F);
    if (held != view.grid_previews.end() && held->second.zoom_key != kStaleKey &&
        preview_width_fits(held->second.texture.width(), wish.needed_px)) {
      scale = preview_scale(held->second.zoom_key);
    }
    static_cast<void>(view.request_preview(wish.page, scale));
  }
  if (held != view.grid_previews.end()) return &held->second.texture;
  return thumbnail;
}

void follow_pages(PageViewState& view, const std::vector<std::optional<std::uint64_t>>& before) {
  follow(view.thumbnails, before);
  follow(view.grid_previews, before);
}

}  // namespace quirelet::gui
