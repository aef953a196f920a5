#pragma once
// The organizer grid's page images: the grid says which pages it shows and how wide their
// paper is in pixels; the store asks the document's render service for images that are missing
// or too coarse, keeps one texture per page for the document's revision, and remembers pages
// whose drawing failed so they are not asked for again. After an edit each page keeps showing
// the picture it had (following it to its new place) until its new one is drawn.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "page_view/page_texture.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

// The zoom key of the grid's requests, apart from every zoom key the page view uses.
inline constexpr std::uint64_t kGridZoomKey = std::uint64_t{1} << 61;

// True when an image `have` pixels wide serves a paper that needs `needed` pixels.
[[nodiscard]] bool preview_width_fits(std::uint32_t have, float needed);

class ThumbnailStore {
 public:
  // Starts a frame for the document at `revision`: images of an earlier revision become the
  // pictures shown until the new ones come.
  void begin_frame(std::uint64_t revision);
  // Where the pages of the next revision were before it, one entry per page (none for a page
  // that is new); without it each place keeps its picture.
  void expect_pages(std::vector<std::optional<std::uint64_t>> before) { moved_ = std::move(before); }
  // The grid shows `page` with a paper `needed_px` pixels wide, the page being `page_width`
  // points wide as displayed.
  void want(std::uint64_t page, float needed_px, float page_width);
  // The page's picture of this revision, or else the one it had before the last edit.
  [[nodiscard]] const PageTexture* image(std::uint64_t page) const;
  [[nodiscard]] const std::string* error(std::uint64_t page) const;
  // Hands the frame's wishes to the render service when they changed and takes finished
  // images; true while images are still awaited.
  bool pump(engine::DocumentSession& session);
  // Forgets what was handed to the render service, whose queue and results another view took.
  void forget_requests() { scheduled_.clear(); }
  // Pages drawn so far for the current revision.
  [[nodiscard]] std::size_t image_count() const noexcept { return images_.size(); }

 private:
  std::uint64_t revision_ = 0;
  std::map<std::uint64_t, PageTexture> images_;
  // Pictures of an earlier revision, by the page they now show, until their page is drawn anew.
  std::map<std::uint64_t, PageTexture> earlier_;
  std::optional<std::vector<std::optional<std::uint64_t>>> moved_;
  std::map<std::uint64_t, std::string> errors_;
  std::vector<render::RenderRequest> wanted_;
  std::vector<render::RenderRequest> scheduled_;
};

}  // namespace quirelet::gui
