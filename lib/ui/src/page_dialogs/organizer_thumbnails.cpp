/*
 * Turns the grid's page wishes into render requests and finished results into textures. A frame
 * goes through begin_frame, then want for its pages, then pump, which does nothing unless the
 * session is at the revision begin_frame was given. want measures a wish against images_ and
 * scheduled_; pump files each result it asked for in images_ or errors_. image falls back to
 * pictures carried over from an earlier revision.
 */
#include "page_dialogs/organizer_thumbnails.hpp"

#include <algorithm>

namespace quirelet::gui {

bool preview_width_fits(std::uint32_t have, float needed) {
  if (needed <= 0) return true;
  // For 200 needed pixels an image of 190 serves, while one of 170 or 330 is asked for again.
  const float ratio = static_cast<float>(have) / needed;
  return ratio >= 0.9F && ratio <= 1.6F;
}

void ThumbnailStore::begin_frame(std::uint64_t revision) {
  if (revision != revision_) {
    // The newest picture of each page, whichever revision drew it, goes to where its page is now.
    std::map<std::uint64_t, PageTexture> shown = std::move(earlier_);
    // Overwrites older carried pictures, so the latest drawing of a page wins.
    for (auto& [page, texture] : images_) shown.insert_or_assign(page, std::move(texture));
    earlier_.clear();
    if (moved_) {
      for (std::uint64_t now = 0; now < moved_->size(); ++now) {
        const std::optional<std::uint64_t> was = (*moved_)[now];
        // With moved_ as {2, none, 0}, place 0 takes old page 2's picture, place 1 gets nothing
        // and place 2 takes old page 0's.
        if (const auto it = was ? shown.find(*was) : shown.end(); it != shown.end()) {
          earlier_.insert_or_assign(now, std::move(it->second));
        }
      }
    } else {
      earlier_ = std::move(shown);
    }
    moved_.reset();
    images_.clear();
    errors_.clear();
    scheduled_.clear();
    revision_ = revision;
  }
  wanted_.clear();
}

void ThumbnailStore::want(std::uint64_t page, float needed_px, float page_width) {
  if (errors_.contains(page)) return;
  if (const auto it = images_.find(page); it != images_.end() && preview_width_fits(it->second.width(), needed_px)) {
    return;
  }
  render::RenderRequest request;
  request.page = page;
  request.zoom_key = kGridZoomKey;
  request.scale = needed_px / std::max(page_width, 1.0F);
  // A request already on its way at a scale that serves the paper stays as it is, so small
  // layout changes don't restart the drawing.
  for (const render::RenderRequest& asked : scheduled_) {
    if (asked.page == page && preview_width_fits(static_cast<std::uint32_t>(asked.scale * page_width), needed_px)) {
      request = asked;
    }
  }
  wanted_.push_back(request);
}

const PageTexture* ThumbnailStore::image(std::uint64_t page) const {
  if (const auto it = images_.find(page); it != images_.end()) return &it->second;
  const auto it = earlier_.find(page);
  return it == earlier_.end() ? nullptr : &it->second;
}

const std::string* ThumbnailStore::error(std::uint64_t page) const {
  const auto it = errors_.find(page);
  return it == errors_.end() ? nullptr : &it->second;
}

bool ThumbnailStore::pump(engine::DocumentSession& session) {
  if (!session.render) return false;
  if (session.revision != revision_) return false;
  // An empty wish list leaves the queue alone, so requests already handed over can still finish.
  if (!(wanted_ == scheduled_) && !wanted_.empty()) {
    scheduled_ = wanted_;
    session.render->schedule(scheduled_);
  }
  while (auto result = session.render->next_result()) {
    if (result->request.zoom_key != kGridZoomKey || result->request.text) continue;
    const auto asked = std::ranges::find(scheduled_, result->request);
    // Results for requests no longer in scheduled_ are dropped, so an outdated size can't replace
    // a newer picture.
    if (asked == scheduled_.end()) continue;
    if (result->error) {
      errors_[result->request.page] = *result->error;
    } else {
      images_.insert_or_assign(result->request.page, PageTexture(result->pixels, result->width, result->height));
      earlier_.erase(result->request.page);
    }
    scheduled_.erase(asked);
  }
  return !scheduled_.empty();
}

}  // namespace quirelet::gui
