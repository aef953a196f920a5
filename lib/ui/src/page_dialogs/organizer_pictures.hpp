#pragma once
// The pictures of the organizer grid come from the tab's own caches: each cell asks for the
// page's thumbnail through the tab's demand, and while that thumbnail is too coarse for the
// paper, for a preview drawn at the paper's width. Pages whose drawing failed are not asked
// for again; after an edit each cell keeps the picture it had until the new one is drawn.
#include <cstdint>
#include <optional>
#include <vector>

#include "page_view/view_state.hpp"

namespace quirelet::gui {

// True when an image `have` pixels wide serves a paper that needs `needed` pixels.
[[nodiscard]] bool preview_width_fits(std::uint32_t have, float needed);

// What one cell shows and asks for this frame.
struct CellPictureWish {
  std::uint64_t page = 0;
  std::uint64_t page_count = 0;
  // The paper's width in pixels, and the page's width in points as displayed.
  float needed_px = 0;
  float page_width = 0;
  // The cell meets the grid's clip rectangle.
  bool visible = false;
};

// A preview the tab holds for a page: its width in pixels, and whether the document changed
// since it was drawn.
struct HeldPreview {
  std::uint32_t width = 0;
  bool stale = false;
};

// The scale to ask a preview of the cell's page to be drawn at, or none: a fresh preview of a
// fitting width serves, and a page whose drawing failed is not asked for again.
[[nodiscard]] std::optional<float> preview_scale_to_ask(std::optional<HeldPreview> held, const CellPictureWish& wish,
                                                        bool failed);

// States the cell's demand and returns the picture to draw on its paper, or null for the white
// paper alone.
[[nodiscard]] const PageTexture* cell_picture(PageViewState& view, const CellPictureWish& wish);

// After an edit the cached pictures move with their pages, `before[i]` naming where page i was
// (none for a page that is new); pictures of pages that went are let go.
void follow_pages(PageViewState& view, const std::vector<std::optional<std::uint64_t>>& before);

}  // namespace quirelet::gui
