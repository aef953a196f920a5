/*
 * Chooses the picture for each organizer cell from the view's thumbnail and preview caches, and
 * requests sharper ones where needed. cell_picture runs per cell and leaves the decision about a
 * new preview to preview_scale_to_ask; follow_pages rekeys both caches by page after an edit.
 */
#include "page_dialogs/organizer_pictures.hpp"

#include <algorithm>
#include <map>

namespace quirelet::gui {
namespace {

void follow(std::map<std::uint64_t, PageImage>& cache, const std::vector<std::optional<std::uint64_t>>& before) {
  // A fresh map keeps shifted keys from overwriting pictures not yet moved; whatever is left in
  // the old one is released.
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
  // For 200 needed pixels, widths from 180 to 320 serve.
  return ratio >= 0.9F && ratio <= 1.6F;
}

std::optional<float> preview_scale_to_ask(std::optional<HeldPreview> held, const CellPictureWish& wish, bool failed) {
  // A preview of this state of the document that serves the paper is not drawn again, so that
  // small changes of the layout draw nothing anew.
  if (held && !held->stale && preview_width_fits(held->width, wish.needed_px)) return std::nullopt;
  if (failed) return std::nullopt;
  // Pixels per point: 300 pixels for a 600-point page ask for 0.5.
  return wish.needed_px / std::max(wish.page_width, 1.0F);
}

const PageTexture* cell_picture(PageViewState& view, const CellPictureWish& wish) {
  view.request_thumbnail(wish.page, wish.visible, wish.page_count);
  const auto thumb = view.thumbnails.find(wish.page);
  const PageTexture* thumbnail = thumb != view.thumbnails.end() ? &thumb->second.texture : nullptr;
  if (thumbnail != nullptr && static_cast<float>(thumbnail->width()) >= 0.9F * wish.needed_px) return thumbnail;
  // This iterator is used again after request_preview, so that call must not erase the entry.
  const auto held = view.grid_previews.find(wish.page);
  if (wish.visible) {
    view.show_without_sharp_thumbnail(wish.page);
    std::optional<HeldPreview> have;
    if (held != view.grid_previews.end())
      have = HeldPreview{held->second.texture.width(), held->second.zoom_key == kStaleKey};
    if (const auto scale = preview_scale_to_ask(have, wish, view.render_errors.contains(wish.page))) {
      static_cast<void>(view.request_preview(wish.page, *scale));
    }
  }
  // Even a stale or badly fitting preview is preferred to the coarse thumbnail.
  if (held != view.grid_previews.end()) return &held->second.texture;
  return thumbnail;
}

void follow_pages(PageViewState& view, const std::vector<std::optional<std::uint64_t>>& before) {
  follow(view.thumbnails, before);
  follow(view.grid_previews, before);
}

}  // namespace quirelet::gui
