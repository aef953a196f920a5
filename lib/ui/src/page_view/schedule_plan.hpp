#pragma once
// What of the frame's wishes is really asked of the render service, and what the caches let go,
// within fixed memory budgets: whole-page images of pages off screen share 128 MiB and at most
// 24 pages, tiles of pages off screen another 128 MiB. Pages on screen are always served.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "page_view/page_layout.hpp"
#include "page_view/page_wishes.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::gui {

inline constexpr std::uint64_t kImageBudget = 128ULL << 20;
inline constexpr std::uint64_t kTileBudget = 128ULL << 20;
inline constexpr std::size_t kKeptPages = 24;

struct CachedImage {
  std::uint64_t page = 0;
  std::uint64_t zoom_key = 0;
  std::uint64_t bytes = 0;
};

struct PlanInput {
  std::span<const render::RenderRequest> wanted;
  std::span<const std::uint64_t> visible;  // ascending
  std::span<const PageExtent> pages;
  std::span<const CachedImage> images;
  std::span<const TileKey> tiles;
  std::uint64_t current_page = 0;
};

struct SchedulePlan {
  std::vector<render::RenderRequest> outgoing;
  std::vector<std::uint64_t> release_pages;
  std::vector<TileKey> release_tiles;
};

[[nodiscard]] SchedulePlan plan_schedule(const PlanInput& input);

inline constexpr std::uint64_t kThumbnailBudget = 24ULL << 20;
inline constexpr std::uint64_t kThumbnailKeyBit = std::uint64_t{1} << 63;
// Pages drawn for the organizer grid at the size its cells show them carry this bit in their
// zoom key, with the bits of the scale they were asked at below it, which the grid reads back to
// keep asking at that scale while the picture still serves.
inline constexpr std::uint64_t kPreviewKeyBit = std::uint64_t{1} << 61;

struct ThumbnailInput {
  std::span<const std::pair<std::uint64_t, bool>> demand;  // page and whether it is on screen
  std::span<const PageExtent> pages;
  float pixels_per_point = 1;
  std::span<const CachedImage> cached;
  std::span<const std::uint64_t> stale;   // cached thumbnails of an older document state
  std::span<const std::uint64_t> failed;  // pages whose image job failed
};
struct ThumbnailPlan {
  std::vector<render::RenderRequest> requests;
  std::vector<std::uint64_t> keep;  // ascending
};
// Thumbnails fit a 132 x 176 point box, on-screen pages first, all of them within 24 MiB: the
// more pages are asked for, the fewer pixels each gets.
[[nodiscard]] ThumbnailPlan plan_thumbnails(const ThumbnailInput& input);

// Bytes of a page's image at a scale, 4 per pixel, saturating.
[[nodiscard]] std::uint64_t image_bytes(PageExtent page, double scale);

// Two request lists ask the same when they agree position by position (scales compared as
// numbers, so a NaN scale never matches).
[[nodiscard]] bool same_requests(std::span<const render::RenderRequest> a, std::span<const render::RenderRequest> b);

// The name a texture made for `request` of `document` carries for graphics debuggers:
// "page-", "thumb-", "grid-" or "tile-", the document id, "-" and the page index; a tile's
// continues with "-", its pixel origin x, "-" and y.
[[nodiscard]] std::string texture_debug_name(const render::RenderRequest& request, std::uint64_t document);

}  // namespace quirelet::gui
