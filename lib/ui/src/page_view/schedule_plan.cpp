/*
 * Decides which of the frame's render wishes are sent out and which held pictures may go, handing
 * back plans without changing a cache itself. plan_schedule takes the wishes in the order given,
 * charges accepted images and tiles to running totals, then spends what is left of the image
 * budget on pictures already held. plan_thumbnails lowers the resolution first, so that the demand
 * fits, and then picks pages. Both compare zoom keys to tell whether a cached picture is the one
 * wanted.
 */
#include "page_view/schedule_plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace quirelet::gui {
namespace {

// The same bit as kPreviewKeyBit in the header; the two must stay equal for plan_schedule to
// recognise grid previews.
constexpr std::uint64_t kGridPreviewBit = std::uint64_t{1} << 61;

// Sticks at the maximum instead of wrapping, since a wrapped sum would look small and pass a
// budget check.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

std::uint64_t image_bytes(PageExtent page, double scale) {
  const std::uint64_t w = pixel_side(page.width, scale);
  const std::uint64_t h = pixel_side(page.height, scale);
  // Dividing the limit tests for overflow without causing it; a zero width skips the division and
  // yields 0 bytes. Sides of 1000 and 2000 pixels give 8,000,000.
  if (w != 0 && h > std::numeric_limits<std::uint64_t>::max() / 4 / w) return std::numeric_limits<std::uint64_t>::max();
  return 4 * w * h;
}

SchedulePlan plan_schedule(const PlanInput& input) {
  SchedulePlan plan;
  const std::unordered_set<std::uint64_t> visible(input.visible.begin(), input.visible.end());
  std::unordered_set<std::uint64_t> kept;
  std::unordered_set<TileKey, TileKeyHash> wanted_tiles;
  std::unordered_set<std::uint64_t> tile_keys;
  const std::unordered_set<TileKey, TileKeyHash> cached_tiles(input.tiles.begin(), input.tiles.end());
  std::vector<render::RenderRequest> pass_through;
  std::uint64_t image_total = 0;
  std::uint64_t tile_total = 0;
  // A page without a cached image yields nullopt, which equals no zoom key, so its request goes
  // out.
  const auto cached_key = [&](std::uint64_t page) -> std::optional<std::uint64_t> {
    for (const CachedImage& image : input.images) {
      if (image.page == page) return image.zoom_key;
    }
    return std::nullopt;
  };
  for (const render::RenderRequest& request : input.wanted) {
    if (request.text || request.page >= input.pages.size()) continue;
    // Grid previews skip the budgets, the duplicate check and the cache comparison.
    if ((request.zoom_key & kGridPreviewBit) != 0) {
      pass_through.push_back(request);
      continue;
    }
    const bool on_screen = visible.contains(request.page);
    if (request.mode == render::RenderMode::Scale) {
      const std::uint64_t estimate = image_bytes(input.pages[request.page], request.scale);
      // Pages on screen pass both limits but still count towards them, so they can leave nothing
      // for the rest. A refused page does not end the loop: with 100 MiB taken, 40 MiB is refused
      // and a later 20 MiB still fits.
      if (!on_screen && (saturating_add(image_total, estimate) > kImageBudget || kept.size() >= kKeptPages)) continue;
      if (!kept.insert(request.page).second) continue;
      image_total = saturating_add(image_total, estimate);
      // An image already held at this key is charged and kept, but not asked for again.
      if (cached_key(request.page) != request.zoom_key) plan.outgoing.push_back(request);
    } else {
      const std::uint64_t estimate = 4ULL * request.tile.width * request.tile.height;
      if (!on_screen && saturating_add(tile_total, estimate) > kTileBudget) continue;
      // Tiles are identified by column and row, so an x origin of 2 * kTileSide becomes column 2.
      const TileKey key{request.page, request.zoom_key, request.tile.x / kTileSide, request.tile.y / kTileSide};
      if (!wanted_tiles.insert(key).second) continue;
      tile_keys.insert(request.zoom_key);
      tile_total = saturating_add(tile_total, estimate);
      if (!cached_tiles.contains(key)) plan.outgoing.push_back(request);
    }
  }
  // Images already held near the current page stay while the budget allows, nearest first.
  std::vector<CachedImage> others;
  for (const CachedImage& image : input.images) {
    if (!kept.contains(image.page)) others.push_back(image);
  }
  std::ranges::sort(others, [&](const CachedImage& a, const CachedImage& b) {
    return distance(a.page, input.current_page) < distance(b.page, input.current_page);
  });
  for (const CachedImage& image : others) {
    if (kept.size() < kKeptPages && saturating_add(image_total, image.bytes) <= kImageBudget) {
      kept.insert(image.page);
      image_total = saturating_add(image_total, image.bytes);
    }
  }
  // A page whose image is being asked for at another zoom is in kept, so its old image is not
  // released here.
  for (const CachedImage& image : input.images) {
    if (!kept.contains(image.page)) plan.release_pages.push_back(image.page);
  }
  for (const TileKey& key : input.tiles) {
    if (!wanted_tiles.contains(key) && tile_keys.contains(key.zoom_key)) plan.release_tiles.push_back(key);
  }
  // Images and tiles go first, then previews, then text, which is passed on without any budget.
  plan.outgoing.insert(plan.outgoing.end(), pass_through.begin(), pass_through.end());
  for (const render::RenderRequest& request : input.wanted) {
    if (request.text) plan.outgoing.push_back(request);
  }
  return plan;
}

ThumbnailPlan plan_thumbnails(const ThumbnailInput& input) {
  ThumbnailPlan plan;
  std::vector<std::pair<std::uint64_t, bool>> demand(input.demand.begin(), input.demand.end());
  std::ranges::sort(demand,
                    [](const auto& a, const auto& b) { return a.second != b.second ? a.second : a.first < b.first; });
  const std::uint64_t n = demand.size();
  // bit_width(n - 1) rounds n up to a power of two: 5 pages give a shift of 3, so 3 MiB each.
  // Fewer than 2 are handled apart because n - 1 would wrap at 0 and shift by 64.
  const std::uint64_t allowance = n < 2 ? kThumbnailBudget : kThumbnailBudget >> std::bit_width(n - 1);
  // 92928 is 132 * 176 * 4, the bytes of a full box at density 1; bytes grow with the square of
  // density, hence the root. For 300 pages the allowance is 49152 bytes and density is at most
  // about 0.71.
  const float density = std::min(std::clamp(input.pixels_per_point, 0.25F, 4.0F),
                                 0.98F * std::sqrt(static_cast<float>(allowance) / 92928.0F));
  const std::unordered_set<std::uint64_t> failed(input.failed.begin(), input.failed.end());
  const std::unordered_set<std::uint64_t> stale(input.stale.begin(), input.stale.end());
  std::uint64_t total = 0;
  for (const auto& [page, visible] : demand) {
    if (page >= input.pages.size()) continue;
    const PageExtent size = input.pages[page];
    const float scale = density * std::min(132.0F / std::max(size.width, 1.0F), 176.0F / std::max(size.height, 1.0F));
    const std::uint64_t estimate = image_bytes(size, scale);
    if (saturating_add(total, estimate) > kThumbnailBudget || failed.contains(page)) continue;
    total = saturating_add(total, estimate);
    // Recorded even when no request follows, so that a thumbnail already held is kept.
    plan.keep.push_back(page);
    render::RenderRequest request;
    request.page = page;
    request.scale = scale;
    // The key holds the exact scale, so a change in density makes cached thumbnails count as
    // missing.
    request.zoom_key = kThumbnailKeyBit | std::bit_cast<std::uint32_t>(scale);
    const bool held = std::ranges::any_of(
        input.cached, [&](const CachedImage& c) { return c.page == page && c.zoom_key == request.zoom_key; });
    if (!held || stale.contains(page)) plan.requests.push_back(request);
  }
  std::ranges::sort(plan.keep);
  return plan;
}

bool same_requests(std::span<const render::RenderRequest> a, std::span<const render::RenderRequest> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const render::RenderRequest& x = a[i];
    const render::RenderRequest& y = b[i];
    if (x.page != y.page || x.zoom_key != y.zoom_key || x.text != y.text || x.mode != y.mode) return false;
    if (!(x.scale == y.scale)) return false;
    // The tile rectangle counts in Tile mode alone; for whole pages it is ignored.
    if (x.mode == render::RenderMode::Tile && !(x.tile == y.tile)) return false;
  }
  return true;
}

std::string texture_debug_name(const render::RenderRequest& request, std::uint64_t document) {
  const char* kind = "page-";
  // The mode is tested before the key bits, so a tile is named "tile-" whatever its key holds.
  // Document 7, page index 0, origin 512, 1024 gives "tile-7-0-512-1024".
  if (request.mode == render::RenderMode::Tile) {
    kind = "tile-";
  } else if ((request.zoom_key & kThumbnailKeyBit) != 0) {
    kind = "thumb-";
  } else if ((request.zoom_key & kPreviewKeyBit) != 0) {
    kind = "grid-";
  }
  std::string name = kind + std::to_string(document) + "-" + std::to_string(request.page);
  if (request.mode == render::RenderMode::Tile) {
    name += "-" + std::to_string(request.tile.x) + "-" + std::to_string(request.tile.y);
  }
  return name;
}

}  // namespace quirelet::gui
