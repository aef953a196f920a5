#pragma once
// What the page view asks the render service for, decided without the toolkit: how a page is
// covered (one whole-page image, or 1024-pixel tiles over a coarser base image at high zoom),
// the priority order of the frame's wishes, which cached tiles are let go, and the page texts
// the view and the search need.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "page_view/page_layout.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::gui {

// One image the view wants (page, zoom key, scale, whole page or tile, the tile's pixels): the
// render service's request record, in which the view also asks for page texts.
using WantedImage = render::RenderRequest;

inline constexpr std::uint32_t kTileSide = 1024;
// Page texts are asked for under this key, with the text flag set.
inline constexpr std::uint64_t kTextKey = std::uint64_t{1} << 62;

struct TileKey {
  std::uint64_t page = 0;
  std::uint64_t zoom_key = 0;
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  friend bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
  std::size_t operator()(const TileKey& key) const noexcept;
};

// Pixels of a page side at a scale, as the renderer sizes a whole-page pixmap.
[[nodiscard]] std::uint32_t pixel_side(float points, double scale);

// How one page is drawn at the frame's render scale.
struct PageCover {
  bool tiled = false;
  float base_scale = 0;
  std::uint64_t base_key = 0;
};
// `max_texture` is the toolkit's largest texture side in pixels.
[[nodiscard]] PageCover page_cover(PageExtent display, float render_scale, std::uint64_t key,
                                   std::uint32_t max_texture);

// The tiles covering the visible fraction rectangle [u0, u1] x [v0, v1] of a page (view rotation
// already undone) at the render scale, row by row.
struct TileWish {
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  render::RenderTile tile;
};
[[nodiscard]] std::vector<TileWish> tiles_for_span(PageExtent display, double render_scale, float u0, float v0,
                                                   float u1, float v1);

// Whether image `a` is rendered before `b`: pages on screen first, then nearer the current
// page, then a whole page before its tiles.
[[nodiscard]] bool compare_wanted_images(const WantedImage& a, const WantedImage& b,
                                         const std::unordered_set<std::uint64_t>& shown, std::uint64_t current_page);

// Sorts the frame's wishes stably: pages on screen first, then nearest to the current page,
// whole pages before tiles.
void order_wishes(std::vector<WantedImage>& wishes, std::span<const std::uint64_t> shown, std::uint64_t current_page);

// The cached tiles to let go after a frame: those of pages more than 2 from the current one,
// those of other zoom keys on pages that asked for no tile, and beyond 64 of the stale ones
// the farthest from the current resolution.
[[nodiscard]] std::vector<TileKey> tiles_to_release(std::span<const TileKey> cached,
                                                    std::span<const WantedImage> wishes, std::uint64_t current_page,
                                                    std::uint64_t current_key, double render_scale);

// The frame's text requests after its image wishes: the shown pages' texts (unless the hand tool
// is active), then, while a search with a non-blank query is open, every page's from the current
// one on, wrapping.
struct TextNeeds {
  std::span<const std::uint64_t> shown;
  std::uint64_t page_count = 0;
  std::uint64_t current_page = 0;
  bool hand_tool = false;
  std::string_view search_query;  // empty while no search is open
  std::function<bool(std::uint64_t)> lacks_text;
};
void append_text_requests(std::vector<WantedImage>& wanted, const TextNeeds& needs);

// Whether `page`'s text is still to be asked for: neither in the tab's text cache nor among the
// pages whose text job returned no text (those are not asked again until the document changes).
// Pages whose text is merely asked for are not left out: the render service takes the complete
// list of what is wanted each frame and drops any job missing from it, so a page left out while
// its job waits would lose that job and never get its text. The list goes to the service only
// when it changes, so asking again each frame costs nothing.
[[nodiscard]] bool page_text_unrequested(const std::unordered_map<std::uint64_t, render::SharedPageText>& texts,
                                         const std::unordered_set<std::uint64_t>& failed, std::uint64_t page);

}  // namespace quirelet::gui
