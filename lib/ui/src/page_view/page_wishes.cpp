/*
 * Turns page sizes, scales and the reader's position into a list of images to render and a list of
 * cached tiles to drop, keeping no state between calls. A page gets one image or, when that would
 * be too large, a coarser base image plus tiles cut from the pixel grid that pixel_side gives.
 * Sorting ranks whatever is in the list, so order_wishes has to run before append_text_requests,
 * or texts would mix with the images.
 */
#include "page_view/page_wishes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>

namespace quirelet::gui {
namespace {

constexpr std::size_t kStaleTilesKept = 64;
constexpr std::uint64_t kTileNeighbourhood = 2;

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

// Each field that equality compares goes into the hash, so equal keys hash alike. The column is
// widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::size_t TileKeyHash::operator()(const TileKey& key) const noexcept {
  std::size_t h = std::hash<std::uint64_t>{}(key.page);
  const auto mix = [&h](std::uint64_t v) {
    h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  };
  mix(key.zoom_key);
  mix((std::uint64_t{key.column} << 32) | key.row);
  return h;
}

std::uint32_t pixel_side(float points, double scale) {
  if (!std::isfinite(points)) return 1;
  // Taking off 0.01 before rounding up keeps float noise from adding a pixel: 612.004 gives 612,
  // while 612.5 still gives 613.
  const double pixels = std::ceil(static_cast<double>(points) * scale - 0.01);
  // The negated comparison also catches a NaN that came in through the scale, which becomes 1 like
  // zero and negative sizes.
  if (!(pixels >= 1)) return 1;
  if (pixels >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(pixels);
}

PageCover page_cover(PageExtent display, float render_scale, std::uint64_t key, std::uint32_t max_texture) {
  const float longest = std::max({display.width, display.height, 1.0F});
  const float needed = longest * render_scale;
  const float limit = static_cast<float>(std::min<std::uint32_t>(max_texture, 4096));
  if (!(needed > limit)) return {false, render_scale, key};
  // With a 4096 limit, a 612 by 792 page at scale 6 needs 4752 pixels, so its base scale is 2048 /
  // 792, about 2.59, under a key of its own; at scale 5 it needs 3960 and stays whole.
  const float base = static_cast<float>(std::min<std::uint32_t>(max_texture, 2048)) / longest;
  return {true, base, zoom_key(base)};
}

std::vector<TileWish> tiles_for_span(PageExtent display, double render_scale, float u0, float v0, float u1, float v1) {
  const std::uint32_t w = pixel_side(std::max(display.width, 1.0F), render_scale);
  const std::uint32_t h = pixel_side(std::max(display.height, 1.0F), render_scale);
  const auto clamp01 = [](float f) { return std::clamp(std::isnan(f) ? 0.0F : f, 0.0F, 1.0F); };
  const auto lo = [](float f, std::uint32_t side) {
    return static_cast<std::uint32_t>(std::trunc(f * static_cast<float>(side)));
  };
  const auto hi = [](float f, std::uint32_t side) {
    return std::min(static_cast<std::uint32_t>(std::ceil(f * static_cast<double>(side))), side);
  };
  // The corners may come in either order. Starts round down and ends round up, so partly visible
  // pixels count: with w = 3000, a span from 0.25 to 0.5 gives 750 to 1500, thus columns 0 and 1.
  const std::uint32_t x0 = lo(clamp01(std::min(u0, u1)), w);
  const std::uint32_t x1 = hi(clamp01(std::max(u0, u1)), w);
  const std::uint32_t y0 = lo(clamp01(std::min(v0, v1)), h);
  const std::uint32_t y1 = hi(clamp01(std::max(v0, v1)), h);
  std::vector<TileWish> out;
  // An end of 0 covers nothing, and the unsigned x1 - 1 or y1 - 1 below would wrap to a huge
  // index.
  if (x1 == 0 || y1 == 0) return out;
  for (std::uint32_t row = y0 / kTileSide; row <= (y1 - 1) / kTileSide; ++row) {
    for (std::uint32_t col = x0 / kTileSide; col <= (x1 - 1) / kTileSide; ++col) {
      const std::uint64_t x = std::uint64_t{col} * kTileSide;
      const std::uint64_t y = std::uint64_t{row} * kTileSide;
      if (x >= w || y >= h) continue;
      const auto tw = static_cast<std::uint32_t>(std::min<std::uint64_t>(kTileSide, w - x));
      const auto th = static_cast<std::uint32_t>(std::min<std::uint64_t>(kTileSide, h - y));
      out.push_back({col, row, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), tw, th}});
    }
  }
  return out;
}

bool compare_wanted_images(const WantedImage& a, const WantedImage& b, const std::unordered_set<std::uint64_t>& shown,
                           std::uint64_t current_page) {
  const bool a_shown = shown.contains(a.page);
  const bool b_shown = shown.contains(b.page);
  if (a_shown != b_shown) return a_shown;
  const std::uint64_t da = distance(a.page, current_page);
  const std::uint64_t db = distance(b.page, current_page);
  if (da != db) return da < db;
  // Pages at equal distance tie here: around page 5, whole images of pages 4 and 6 go before tiles
  // of either. Two entries of the same mode give false both ways, so the stable sort leaves them
  // as listed.
  return a.mode == render::RenderMode::Scale && b.mode == render::RenderMode::Tile;
}

void order_wishes(std::vector<WantedImage>& wishes, std::span<const std::uint64_t> shown, std::uint64_t current_page) {
  const std::unordered_set<std::uint64_t> on_screen(shown.begin(), shown.end());
  std::ranges::stable_sort(wishes, [&](const WantedImage& a, const WantedImage& b) {
    return compare_wanted_images(a, b, on_screen, current_page);
  });
}

std::vector<TileKey> tiles_to_release(std::span<const TileKey> cached, std::span<const WantedImage> wishes,
                                      std::uint64_t current_page, std::uint64_t current_key, double render_scale) {
  std::unordered_set<std::uint64_t> tiled_pages;
  for (const WantedImage& wish : wishes) {
    if (wish.mode == render::RenderMode::Tile && !wish.text) tiled_pages.insert(wish.page);
  }
  std::vector<TileKey> released;
  std::vector<TileKey> stale;
  for (const TileKey& key : cached) {
    const bool near = distance(key.page, current_page) <= kTileNeighbourhood;
    const bool stays = near && (key.zoom_key == current_key || tiled_pages.contains(key.page));
    if (!stays) {
      released.push_back(key);
    } else if (key.zoom_key != current_key) {
      stale.push_back(key);
    }
  }
  if (stale.size() > kStaleTilesKept) {
    // Distance is the ratio of the scales, not their difference: around a render scale of 2, tiles
    // at 1 and at 4 are equally far (about 0.69), and their cache order settles the tie.
    const auto far = [render_scale](const TileKey& key) {
      return std::abs(std::log(key_scale(key.zoom_key) / render_scale));
    };
    std::ranges::stable_sort(stale, [&](const TileKey& a, const TileKey& b) { return far(a) < far(b); });
    released.insert(released.end(), stale.begin() + kStaleTilesKept, stale.end());
  }
  return released;
}

void append_text_requests(std::vector<WantedImage>& wanted, const TextNeeds& needs) {
  // Only the page varies, so a page's text request compares equal at every zoom and its result
  // still matches the scheduled one.
  const auto text_request = [](std::uint64_t page) {
    WantedImage request;
    request.page = page;
    request.zoom_key = kTextKey;
    request.mode = render::RenderMode::Scale;
    request.scale = 1;
    request.text = true;
    return request;
  };
  const std::size_t first_text = wanted.size();
  const auto listed = [&](std::uint64_t page) {
    return std::any_of(wanted.begin() + static_cast<std::ptrdiff_t>(first_text), wanted.end(),
                       [page](const WantedImage& r) { return r.text && r.page == page; });
  };
  if (!needs.hand_tool) {
    for (std::uint64_t page : needs.shown) {
      if (page < needs.page_count && needs.lacks_text(page) && !listed(page)) wanted.push_back(text_request(page));
    }
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  // An empty query counts as blank. Leaving on zero pages also protects the subtraction and the
  // remainder below.
  if (std::ranges::all_of(needs.search_query, blank) || needs.page_count == 0) return;
  const std::uint64_t start = std::min(needs.current_page, needs.page_count - 1);
  for (std::uint64_t k = 0; k < needs.page_count; ++k) {
    // With 5 pages and page 3 current the order is 3, 4, 0, 1, 2; shown pages listed above keep
    // their earlier place.
    const std::uint64_t page = (start + k) % needs.page_count;
    if (needs.lacks_text(page) && !listed(page)) wanted.push_back(text_request(page));
  }
}

bool page_text_unrequested(const std::unordered_map<std::uint64_t, render::SharedPageText>& texts,
                           const std::unordered_set<std::uint64_t>& failed, std::uint64_t page) {
  return !texts.contains(page) && !failed.contains(page);
}

}  // namespace quirelet::gui
