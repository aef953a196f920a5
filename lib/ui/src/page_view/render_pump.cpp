// Once per frame: hands the active tab's wishes to its render service and turns finished jobs
// into textures and cached page texts; tabs that are not shown give up their textures and
// requests.
#include <algorithm>
#include <chrono>

#include "page_view/page_view_area.hpp"
#include "page_view/schedule_plan.hpp"
#include "panels/search_hits.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/ui/control/debug_text.hpp"

namespace quirelet::gui {
namespace {

constexpr std::size_t kResultsPerFrame = 8;
constexpr std::uint64_t kUploadPerFrame = 16ULL << 20;
constexpr auto kIntakeTime = std::chrono::milliseconds(4);
constexpr double kPollSeconds = 0.03;
constexpr std::string_view kLogTarget = "page_canvas";

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

std::uint64_t texture_bytes(const PageTexture& texture) {
  return 4ULL * texture.width() * texture.height();
}

bool is_visible(const PageViewState& view, std::uint64_t page) {
  return std::ranges::binary_search(view.visible_pages, page);
}

bool store_tile(PageViewState& view, const render::RenderResult& result, std::uint64_t document) {
  const render::RenderRequest& request = result.request;
  const TileKey key{request.page, request.zoom_key, request.tile.x / kTileSide, request.tile.y / kTileSide};
  view.tiles.erase(key);
  std::uint64_t held = 0;
  for (const auto& [k, texture] : view.tiles) held += texture_bytes(texture);
  const std::uint64_t room = held >= kTileBudget ? 0 : kTileBudget - held;
  const std::uint64_t bytes = 4ULL * result.width * result.height;
  if (!is_visible(view, request.page) && room < bytes) return false;
  view.tiles.emplace(key,
                     PageTexture(result.pixels, result.width, result.height, texture_debug_name(request, document)));
  return true;
}

bool store_page_image(PageViewState& view, const render::RenderResult& result, std::uint64_t current_page,
                      std::uint64_t document) {
  const std::uint64_t page = result.request.page;
  const std::string name = texture_debug_name(result.request, document);
  if ((result.request.zoom_key & kPreviewKeyBit) != 0) {
    view.grid_previews.insert_or_assign(
        page, PageImage{PageTexture(result.pixels, result.width, result.height, name), result.request.zoom_key});
    return true;
  }
  const bool thumbnail = (result.request.zoom_key & kThumbnailKeyBit) != 0;
  std::map<std::uint64_t, PageImage>& cache = thumbnail ? view.thumbnails : view.page_images;
  const std::uint64_t budget = thumbnail ? kThumbnailBudget : kImageBudget;
  const bool visible = !thumbnail && is_visible(view, page);
  cache.erase(page);
  std::uint64_t held = 0;
  for (const auto& [p, image] : cache) held += texture_bytes(image.texture);
  const std::uint64_t bytes = 4ULL * result.width * result.height;
  // Pages farthest from the reader make room first; page images on screen never do.
  while (held + bytes > budget && !cache.empty()) {
    auto victim = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (!thumbnail && !view.visible_pages.empty() && is_visible(view, it->first)) continue;
      if (victim == cache.end() || distance(it->first, current_page) > distance(victim->first, current_page)) {
        victim = it;
      }
    }
    if (victim == cache.end()) break;
    held -= std::min(held, texture_bytes(victim->second.texture));
    cache.erase(victim);
  }
  const std::uint64_t room = held >= budget ? 0 : budget - held;
  if (!visible && room < bytes) return false;
  cache.emplace(page,
                PageImage{PageTexture(result.pixels, result.width, result.height, name), result.request.zoom_key});
  if (thumbnail) {
    view.stale_thumbnails.erase(page);
  } else {
    view.render_wait_since.erase(page);
  }
  return true;
}

// Takes this frame's results: at most 8, 16 MiB of uploads and 4 ms, one for an inline service.
// Returns whether a page text brought a first find hit that the view is to show.
bool take_render_results(PageViewState& view, ui::shell::Context& context, render::RenderService& service,
                         std::uint64_t current_page, std::uint64_t document) {
  bool show_hit = false;
  const auto start = std::chrono::steady_clock::now();
  const std::size_t allowed = service.is_inline() ? 1 : kResultsPerFrame;
  std::uint64_t uploaded = 0;
  for (std::size_t taken = 0; taken < allowed;) {
    std::optional<render::RenderResult> result = service.next_result();
    if (!result) break;
    const render::RenderRequest& request = result->request;
    ++taken;
    if (std::ranges::find(view.scheduled_requests, request) == view.scheduled_requests.end()) {
      // A result no longer wanted is dropped, but it still counts towards the frame's share and
      // time, so a stream of them cannot hold the frame up.
      if (std::chrono::steady_clock::now() - start >= kIntakeTime) break;
      continue;
    }
    context.request_repaint();
    const std::string number = std::to_string(request.page + 1);
    if (request.text) {
      if (result->text) {
        view.page_texts[request.page] = result->text;
        show_hit = refresh_page_search_hits(view, view.search, request.page, current_page).has_value() || show_hit;
      } else {
        base::log(base::LogLevel::Warn, kLogTarget, "page " + number + " text: " + result->error.value_or(""));
        view.failed_texts.insert(request.page);
      }
    } else if (result->error) {
      base::log(base::LogLevel::Warn, kLogTarget, "page " + number + ": " + *result->error);
      view.render_errors[request.page] = *result->error;
    } else if (static_cast<std::uint64_t>(result->width) * result->height == result->pixels.size()) {
      // Only textures really made count towards the frame's upload limit.
      const bool stored = request.mode == render::RenderMode::Tile
                              ? store_tile(view, *result, document)
                              : store_page_image(view, *result, current_page, document);
      if (stored) uploaded += 4ULL * result->width * result->height;
    }
    if (uploaded >= kUploadPerFrame || std::chrono::steady_clock::now() - start >= kIntakeTime) break;
  }
  return show_hit;
}

// The previews the grid asked to have drawn this frame; those of pages it no longer shows
// without a sharp thumbnail are let go.
std::vector<render::RenderRequest> preview_requests(PageViewState& view) {
  const std::vector<std::uint64_t> shown = std::exchange(view.visible_without_sharp_thumbnail, {});
  std::erase_if(view.grid_previews,
                [&](const auto& entry) { return std::ranges::find(shown, entry.first) == shown.end(); });
  return std::exchange(view.preview_wishes, {});
}

void drain_inactive(DocumentTab& tab, engine::DocumentSession& session) {
  PageViewState& view = tab.view;
  // Once per switch: from the next frame on there is nothing left to let go.
  if (!view.page_images.empty() || !view.tiles.empty() || !view.scheduled_requests.empty()) {
    base::log(base::LogLevel::Debug, kLogTarget,
              ui::control::debug_text(ui::control::DocId{tab.document_id}) +
                  " is no longer shown: its page images and render requests are let go");
  }
  view.release_textures();
  if (!session.render) return;
  if (!view.scheduled_requests.empty()) {
    session.render->schedule({});
    view.scheduled_requests.clear();
  }
  if (!session.render->is_inline()) {
    while (session.render->next_result()) {
    }
  }
}

}  // namespace

void PageViewArea::pump_render_requests(ui::shell::Context& context) {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    if (active_tab_ == i) continue;
    if (engine::DocumentSession* session = engine_.find(tabs_[i].document_id)) drain_inactive(tabs_[i], *session);
  }
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  DocumentTab& tab = tabs_[*active_tab_];
  engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr || !session->render) return;
  PageViewState& view = tab.view;
  std::vector<PageExtent> extents;
  extents.reserve(session->inspection.pages.size());
  for (const auto& page : session->inspection.pages) extents.push_back({page.width, page.height});
  std::vector<CachedImage> images;
  for (const auto& [page, image] : view.page_images) {
    images.push_back({page, image.zoom_key, texture_bytes(image.texture)});
  }
  std::vector<TileKey> tiles;
  for (const auto& [key, texture] : view.tiles) tiles.push_back(key);
  const std::vector<render::RenderRequest> wanted = std::exchange(view.wanted_requests, {});
  SchedulePlan plan = plan_schedule({wanted, view.visible_pages, extents, images, tiles, tab.current_page});
  for (std::uint64_t page : plan.release_pages) view.page_images.erase(page);
  for (const TileKey& key : plan.release_tiles) (void)page_image_cache_remove(view.tiles, key);
  const std::vector<std::pair<std::uint64_t, bool>> demand(view.thumbnail_demand.begin(), view.thumbnail_demand.end());
  view.thumbnail_demand_taken = demand.size();
  // Emptied when taken, not when the frame starts: the print dialog asks for its thumbnails
  // after this step, and a frame-start clearing would throw its asks away unread.
  view.thumbnail_demand.clear();
  std::vector<CachedImage> thumbs;
  for (const auto& [page, image] : view.thumbnails)
    thumbs.push_back({page, image.zoom_key, texture_bytes(image.texture)});
  const std::vector<std::uint64_t> stale(view.stale_thumbnails.begin(), view.stale_thumbnails.end());
  std::vector<std::uint64_t> failed;
  for (const auto& [page, error] : view.render_errors) failed.push_back(page);
  const ThumbnailPlan thumbnail_plan =
      plan_thumbnails({demand, extents, context.pixels_per_point(), thumbs, stale, failed});
  const auto kept = [&](std::uint64_t page) { return std::ranges::binary_search(thumbnail_plan.keep, page); };
  std::erase_if(view.thumbnails, [&](const auto& entry) { return !kept(entry.first); });
  std::erase_if(view.stale_thumbnails, [&](std::uint64_t page) { return !kept(page); });
  const std::vector<render::RenderRequest> previews = preview_requests(view);
  // Priority order: page images and tiles, grid previews, thumbnails, page texts.
  auto first_text = std::ranges::find_if(plan.outgoing, [](const render::RenderRequest& r) { return r.text; });
  first_text = plan.outgoing.insert(first_text, previews.begin(), previews.end());
  plan.outgoing.insert(first_text + static_cast<std::ptrdiff_t>(previews.size()), thumbnail_plan.requests.begin(),
                       thumbnail_plan.requests.end());
  if (!same_requests(plan.outgoing, view.scheduled_requests)) {
    session->render->schedule(plan.outgoing);
    view.scheduled_requests = std::move(plan.outgoing);
    view_stats_.record_schedule(view.scheduled_requests);
  }
  if (take_render_results(view, context, *session->render, tab.current_page, tab.document_id) && view.current_hit &&
      *view.current_hit < view.search_hits.size()) {
    tab.reveal_find_hit(view.search_hits[*view.current_hit].page);
  }
  if (!view.scheduled_requests.empty()) context.request_repaint_after(kPollSeconds);
}

}  // namespace quirelet::gui
