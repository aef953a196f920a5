// The page view's commands (page display, fit modes, fitting the visible content, the rectangle
// tools), its control-channel options and its part of the state report.
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "app/document_options.hpp"
#include "home/home_frames.hpp"
#include "page_dialogs/organizer_area.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_view_area.hpp"
#include "page_view/text_selection.hpp"
#include "page_view/visible_content.hpp"
#include "panels/panels_area.hpp"
#include "panels/panels_draw.hpp"
#include "panels/search_hits.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// There is no default label, so a compiler that warns about unhandled enumerators will point out a
// new shape. The return after the switch covers values outside the enum.
std::string_view cursor_name(ui::shell::CursorShape shape) {
  using enum ui::shell::CursorShape;
  switch (shape) {
    case Default: return "default";
    case Text: return "text";
    case PointingHand: return "pointing_hand";
    case Grab: return "grab";
    case Grabbing: return "grabbing";
    case Crosshair: return "crosshair";
    case Move: return "move";
    case ResizeHorizontal: return "resize_horizontal";
    case ResizeVertical: return "resize_vertical";
    case ResizeNeSw: return "resize_ne_sw";
    case ResizeNwSe: return "resize_nw_se";
    case NotAllowed: return "not_allowed";
  }
  return "default";
}

using nlohmann::json;

// Custom reads "None" in the report: the zoom then follows neither the width nor the height of the
// page.
const char* fit_name(FitMode mode) {
  switch (mode) {
    case FitMode::Width: return "Width";
    case FitMode::Page: return "Page";
    case FitMode::Height: return "Height";
    case FitMode::Custom: return "None";
  }
  return "None";
}

const char* layout_name(PageLayout layout) {
  switch (layout) {
    case PageLayout::Continuous: return "Continuous";
    case PageLayout::TwoUp: return "TwoUp";
    case PageLayout::Single: return "Single";
  }
  return "Continuous";
}

std::uint64_t texture_bytes(const PageTexture& texture) {
  return raster_bytes(texture.width(), texture.height());
}

// Preview bytes are not part of this block; document_caches_report adds them to its texture_bytes.
json raster_memory_json(const RasterMemoryStats& m) {
  return {{"thumbnail_count", m.thumbnail_count},
          {"thumbnail_bytes", m.thumbnail_bytes},
          {"page_count", m.page_count},
          {"page_bytes", m.page_bytes},
          {"tile_count", m.tile_count},
          {"tile_bytes", m.tile_bytes},
          {"thumbnail_demand", m.thumbnail_demand},
          {"pending_requests", m.pending_requests}};
}

// Gives the corners as x0, y0, x1, y1. JSON has no NaN or infinity, so such a coordinate becomes
// null and the array keeps its four places.
json rect_json(const ViewRect& r) {
  json out = json::array();
  for (float v : {r.x0, r.y0, r.x1, r.y1})
    out.push_back(std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr));
  return out;
}

}  // namespace

json PageViewArea::document_caches_report() const {
  // Summed over every tab and every document the panels hold, so that a closed tab's images,
  // textures, texts and thumbnails show as gone (or not) whichever tab is active.
  json view = {{"tabs", tabs_.size()}, {"page_images", 0}, {"tiles", 0},        {"texts", 0},
               {"thumbnails", 0},      {"previews", 0},    {"texture_bytes", 0}};
  for (const DocumentTab& tab : tabs_) {
    const PageViewState& v = tab.view;
    // Each sum is read back as an unsigned type and stored again, which needs the zero put under
    // the same key above.
    view["page_images"] = view["page_images"].get<std::size_t>() + v.page_images.size();
    view["tiles"] = view["tiles"].get<std::size_t>() + v.tiles.size();
    view["texts"] = view["texts"].get<std::size_t>() + v.page_texts.size();
    view["thumbnails"] = view["thumbnails"].get<std::size_t>() + v.thumbnails.size();
    view["previews"] = view["previews"].get<std::size_t>() + v.grid_previews.size();
    // Counts come from the containers, while bytes come from the view's own tally, which is taken
    // once per tab.
    const RasterMemoryStats held = v.raster_memory();
    view["texture_bytes"] = view["texture_bytes"].get<std::uint64_t>() + held.page_bytes + held.tile_bytes +
                            held.thumbnail_bytes + held.preview_bytes;
  }
  std::size_t thumbnails = 0;
  std::size_t texts = 0;
  std::uint64_t bytes = 0;
  for (const auto& [id, doc] : areas_.panels.documents) {
    texts += doc.texts.texts.size();
    for (const auto& [page, thumb] : doc.thumbnails) {
      // An entry without a texture takes no part in the count or the bytes, so this number can be
      // lower than the number of entries.
      if (!thumb.texture) continue;
      ++thumbnails;
      bytes += texture_bytes(*thumb.texture);
    }
  }
  return {{"documents", engine_.sessions.size()},
          {"organizer", areas_.organizer.caches_report()},
          {"view", std::move(view)},
          {"panels",
           {{"documents", areas_.panels.documents.size()},
            {"thumbnails", thumbnails},
            {"texts", texts},
            {"thumbnail_bytes", bytes}}},
          {"resident_bytes", resident_bytes()}};
}

// Returns whether the command was handled here. Without an active tab even this function's own ids
// return false. A handled command returns true also when its work failed, as with
// view.fit_visible, whose error goes to the status line.
bool PageViewArea::run_view_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return false;
  DocumentTab& tab = tabs_[*active_tab_];
  PageViewState& view = tab.view;
  // Changing the layout moves the pages, so a scroll to the current page is asked for along with
  // it.
  const auto relayout = [&](PageLayout layout) {
    view.page_layout = layout;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
  };
  // The layout already shown is chosen again without moving the view.
  const auto choose_layout = [&](PageLayout layout) {
    if (view.page_layout != layout) relayout(layout);
  };
  if (id == "view.layout.continuous") {
    choose_layout(PageLayout::Continuous);
  } else if (id == "view.layout.single") {
    choose_layout(PageLayout::Single);
  } else if (id == "view.layout.two_up") {
    choose_layout(PageLayout::TwoUp);
  } else if (id == "view.layout.cover") {
    // A toggle, unlike the layouts: choosing it twice restores the first state, and each time the
    // view scrolls to the current page.
    view.cover_page = !view.cover_page;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
  } else if (id == "view.fit_width_scrolling") {
    // Calls relayout directly, not choose_layout, so the view returns to the current page even if
    // the layout is already continuous.
    view.fit_mode = FitMode::Width;
    relayout(PageLayout::Continuous);
  } else if (id == "view.fit_one_page") {
    view.fit_mode = FitMode::Page;
    relayout(PageLayout::Single);
  } else if (id == "view.fit_visible") {
    if (auto fitted = fit_visible_content(*active_tab_); !fitted) {
      app_.set_status(ui::fill_placeholders(ui::tr("Couldn't fit the visible content: {e}"), {{"e", fitted.error()}}));
    }
  } else if (id == "view.focus_page_input") {
    // Only raises a flag; the field is not focused within this call.
    focus_page_field_ = true;
  } else if (id == "view.marquee_zoom") {
    // Chosen again, the tool stays: the command picks a tool, it does not switch one off.
    set_active_tool({ToolFamily::ViewArea, kMarqueeZoomKind}, "view.marquee_zoom");
  } else if (id == "edit.snapshot") {
    // As with the marquee, the tool is set and not toggled, so running the command again keeps it.
    set_active_tool({ToolFamily::ViewArea, kSnapshotKind}, "edit.snapshot");
    app_.set_status("Drag a rectangle around the area to copy");
  } else {
    // Reached by ids that are not in the chain, before anything in the view has changed.
    return false;
  }
  return true;
}

// Has three outcomes: nullopt when the key is not one of these options, an error text when the key
// is known but cannot be applied, and an empty success. Callers must test the outer optional
// before the expected inside it.
std::optional<std::expected<void, std::string>> PageViewArea::set_view_option(const std::string& key,
                                                                              const std::string& value) {
  // Stands before the tab check, so the statistics can be cleared with no document open. The value
  // is not looked at.
  if (key == "frame_stats") {
    view_stats_.clear_frames();
    reset_home_frames();
    return std::expected<void, std::string>{};
  }
  // Unknown keys leave before the tab check, so that they are reported as unknown and not as
  // needing a document.
  if (key != "zoom" && key != "page" && key != "rotate" && key != "find") return std::nullopt;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return std::unexpected("`" + key + "` needs an open document");
  DocumentTab& tab = tabs_[*active_tab_];
  if (key == "find") {
    // The find bar opens on the query, as the user would type it there.
    PanelDocument& bar = areas_.panels.documents[tab.document_id];
    // Must come before bar.find is dereferenced below, as the find state may not exist while the
    // bar is closed.
    open_find(bar);
    // A field being typed in keeps its own copy of the text and would write the old query back.
    ImGui::ClearActiveID();
    bar.find->query = value;
    // Only the bar's own search restarts: a second search on the tab would paint its hits
    // again over the bar's and outlive the bar once Escape closes it.
    const engine::DocumentSession* session = engine_.find(tab.document_id);
    // restart_find stands first in the condition because it has to run in any case; a missing
    // session only prevents the scroll to the match.
    if (restart_find(*bar.find, bar.texts, tab.current_page) && session != nullptr)
      scroll_to_current_match(bar, *session, tab);
    return std::expected<void, std::string>{};
  }
  if (key == "zoom") {
    const auto factor = parse_percentage(value);
    // A value that does not parse returns its error with the view unchanged; the page and rotation
    // branches do the same.
    if (!factor) return std::unexpected(factor.error());
    tab.set_zoom_centered(*factor);
  } else if (key == "page") {
    const auto page = parse_page_number(value);
    if (!page) return std::unexpected(page.error());
    tab.go_to_page(*page);
  } else {
    const auto degrees = parse_view_rotation(value);
    if (!degrees) return std::unexpected(degrees.error());
    tab.view.view_rotation = *degrees;
    // Turning the pages changes how they are laid out, so the view is sent back to the current
    // page.
    tab.view.scroll_request = ScrollRequest{tab.current_page, 0};
  }
  return std::expected<void, std::string>{};
}

// Builds one JSON snapshot of the tab and changes nothing. Page indices count from 0 inside and
// are written from 1, so each page number gets + 1: index 0 is reported as page 1.
nlohmann::json PageViewArea::page_view_report(const DocumentTab& tab) const {
  const PageViewState& view = tab.view;
  const std::optional<TargetFlash>& flash = view.highlight;
  const RasterMemoryStats memory = view.raster_memory();
  const std::optional<double> percent = zoom_percent(view.zoom);
  json errors = json::array();
  for (const auto& [page, error] : tab.page_errors_sorted()) errors.push_back({{"page", page + 1}, {"error", error}});
  // Pages on screen are those drawn from an image of the document as it is now.
  json on_screen = json::array();
  json visible = json::array();
  for (const auto& shown : view.visible_page_rects) {
    const auto image = view.page_images.find(shown.page);
    // An image with the stale key counts as not drawn. Such a page still appears in pages_visible
    // with drawn false, but is left out of pages_on_screen.
    const bool drawn = image != view.page_images.end() && image->second.zoom_key != kStaleKey;
    visible.push_back(
        {{"page", shown.page + 1}, {"rect", rect_json(shown.rect)}, {"drawn", drawn}, {"complete", shown.complete}});
    if (drawn) on_screen.push_back({{"page", shown.page + 1}, {"rect", rect_json(shown.rect)}});
  }
  json scheduled = json::array();
  for (const ViewStats::Schedule& schedule : view_stats_.schedules()) {
    json requests = json::array();
    for (const render::RenderRequest& r : schedule.requests) {
      // The text flag is tested before the mode, so a text request is reported as "text" whatever
      // mode it carries.
      requests.push_back({{"page", r.page + 1},
                          {"kind", r.text                               ? "text"
                                   : r.mode == render::RenderMode::Tile ? "tile"
                                                                        : "page"}});
    }
    scheduled.push_back({{"number", schedule.number}, {"requests", std::move(requests)}});
  }
  // The far corner is computed from the size, not read from viewport_rect: an origin of 200, 80
  // and a size of 800 by 600 give 200, 80, 1000, 680.
  const ViewRect viewport{view.viewport_rect.x0, view.viewport_rect.y0, view.viewport_rect.x0 + view.viewport_size[0],
                          view.viewport_rect.y0 + view.viewport_size[1]};
  json hits = json::array();
  // Adds one hit to the list. When the page's text is not at hand the hit is still reported with
  // its range, and rects stays empty.
  const auto hit_json = [&hits](std::uint64_t page, std::uint64_t start, std::uint64_t end,
                                const render::SharedPageText* text) {
    json rects = json::array();
    if (text != nullptr && *text) {
      for (const render::TextRect& r : (*text)->selection_rects(start, end)) rects.push_back({r[0], r[1], r[2], r[3]});
    }
    hits.push_back({{"page", page + 1}, {"start", start}, {"end", end}, {"rects", std::move(rects)}});
  };
  // The find bar keeps its own matches over the panels' page texts; while it is open they are the
  // hits the user sees, so they are the ones reported.
  json current_hit = nullptr;
  const auto panel = areas_.panels.documents.find(tab.document_id);
  // The two sources are not mixed: matches of the bar take their boxes from the panels' texts,
  // hits of the view from the view's own texts.
  if (panel != areas_.panels.documents.end() && panel->second.find) {
    const FindState& find = *panel->second.find;
    for (const FindMatch& match : find.matches) {
      const auto text = panel->second.texts.texts.find(match.page);
      hit_json(match.page, match.first, match.end, text != panel->second.texts.texts.end() ? &text->second : nullptr);
    }
    // The index refers to find_hits, which has the same order as the matches. One beyond the end
    // is reported as null.
    if (find.current && *find.current < find.matches.size()) current_hit = *find.current;
  } else {
    for (const SearchHit& hit : view.search_hits) {
      const auto text = view.page_texts.find(hit.page);
      hit_json(hit.page, hit.start, hit.end, text != view.page_texts.end() ? &text->second : nullptr);
    }
    if (view.current_hit) current_hit = *view.current_hit;
  }
  // Holds a value only if there is a selection, which is what allows text_selection to be
  // dereferenced in the report below.
  const auto selected = tab.selected_text();
  json layers = json::array();
  // Without a session the list of layers stays empty, and the rest of the report is still made.
  if (const engine::DocumentSession* session = engine_.find(tab.document_id)) {
    for (const render::LayerState& layer : session->inspection.layers) {
      layers.push_back({{"name", layer.name}, {"visible", layer.visible}});
    }
  }
  // The keys at this level are the same in each report; a value that does not exist at the moment
  // is written as null. The arrays are moved in, so they must not be used after this point.
  return {
      {"doc", tab.document_id},
      {"layers", std::move(layers)},
      {"page", tab.current_page + 1},
      {"zoom_percent", percent ? json(*percent) : json(nullptr)},
      {"fit", fit_name(view.fit_mode)},
      {"layout", layout_name(view.page_layout)},
      {"cover_page", view.cover_page},
      {"rotation", view.view_rotation},
      {"viewport", rect_json(viewport)},
      {"page_errors", std::move(errors)},
      {"pages_on_screen", std::move(on_screen)},
      {"pages_visible", std::move(visible)},
      {"scroll",
       {{"y", view.scroll_y},
        {"max_y", view.scroll_max_y},
        {"at_page_top", view.at_page_top ? json(*view.at_page_top) : json(nullptr)},
        {"at_page_bottom", view.at_page_bottom ? json(*view.at_page_bottom) : json(nullptr)}}},
      {"scheduled", std::move(scheduled)},
      {"cache",
       {{"page_images", view.page_images.size()},
        {"tiles", view.tiles.size()},
        {"texts", view.page_texts.size()},
        {"thumbnails", view.thumbnails.size()},
        {"page_image_bytes", memory.page_bytes},
        {"tile_bytes", memory.tile_bytes},
        {"thumbnail_bytes", memory.thumbnail_bytes}}},
      {"raster_memory", raster_memory_json(memory)},
      {"auto_scrolling", view.auto_scrolling},
      {"selection", selected ? json({{"page", view.text_selection->page + 1}, {"text", *selected}}) : json(nullptr)},
      {"selected_comment", view.selected_comment ? json({{"page", view.selected_comment->first + 1},
                                                         {"index", view.selected_comment->second + 1}})
                                                 : json(nullptr)},
      {"find_hits", std::move(hits)},
      {"current_hit", std::move(current_hit)},
      {"target_flash", flash ? json({{"page", flash->page + 1}, {"rect", flash->rect}, {"started", flash->start != 0}})
                             : json(nullptr)},
      {"tool", page_tool_name()},
      {"cursor", cursor_name(shown_cursor_)},
      {"snapshot", snapshot_ ? json({snapshot_->width, snapshot_->height}) : json(nullptr)},
      {"frames",
       {{"count", view_stats_.frames()},
        {"p50_ms", view_stats_.frame_percentile(50)},
        {"p95_ms", view_stats_.frame_percentile(95)},
        {"p99_ms", view_stats_.frame_percentile(99)},
        {"max_ms", view_stats_.frame_percentile(100)},
        {"interval_p50_ms", view_stats_.interval_percentile(50)},
        {"interval_p95_ms", view_stats_.interval_percentile(95)},
        {"interval_p99_ms", view_stats_.interval_percentile(99)}}},
      {"resident_bytes", resident_bytes()},
      {"hover_tip", areas_.links.hover_tip() ? json(*areas_.links.hover_tip()) : json(nullptr)},
      {"pending_address", areas_.links.pending_link() != nullptr ? json(*areas_.links.pending_link()) : json(nullptr)}};
}

// Draws the current page small, finds the box around its ink, and sets zoom and scroll so that
// this box fills the view. The index goes through at(), which throws when out of range;
// run_view_command has checked it beforehand.
std::expected<void, std::string> PageViewArea::fit_visible_content(std::size_t index) {
  DocumentTab& tab = tabs_.at(index);
  const engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr) return std::unexpected(std::string("no document"));
  PageViewState& view = tab.view;
  const auto& pages = session->inspection.pages;
  // Used when the current page is not in the session's page list.
  float longest = 792;
  if (tab.current_page < pages.size()) {
    const float w = pages[tab.current_page].width;
    // A NaN height is replaced by the width, so the page is treated as square and the scale below
    // stays a number.
    const float h = std::isnan(pages[tab.current_page].height) ? w : pages[tab.current_page].height;
    longest = std::max(w, h);
  }
  render::RenderRequest request;
  request.page = tab.current_page;
  // Aims at 800 pixels on the longer side, within limits: 792 gives about 1.01, 100 would give 8
  // and is held at 4, and 20000 would give 0.04 and is raised to 0.1, which makes 2000 pixels.
  request.scale = std::clamp(800.0F / longest, 0.1F, 4.0F);
  // Opens a document of its own from the session's source and options and runs the job in place,
  // so the call returns only once the page has been drawn. A slow page holds up the caller for
  // that long.
  auto document = render::RenderDocument::open(session->render_source, session->render_options);
  const render::RenderResult result = document.run_job(request);
  // Returns before the view is touched, so a failed drawing leaves zoom and scroll as they were.
  if (result.error) return std::unexpected(*result.error);
  const auto bounds = ink_bounds(result.pixels, result.width, result.height);
  // The page's laid-out width is needed to relate the ink box to the current zoom.
  const auto laid =
      std::ranges::find_if(view.page_rects, [&](const LaidOutPage& p) { return p.page == tab.current_page; });
  // With no ink found, or the page not laid out, there is nothing to fit to; the view falls back
  // to fitting the width, and this counts as success.
  if (!bounds || laid == view.page_rects.end()) {
    view.fit_mode = FitMode::Width;
    return {};
  }
  // Takes the laid-out width together with the zoom now in force, so view.zoom may be overwritten
  // only after this call.
  const VisibleFit fit =
      fit_to_content(*bounds, view.view_rotation, laid->rect.width(), view.viewport_size[0], view.zoom);
  view.zoom = fit.zoom;
  // The zoom now comes from the content, so neither width, height nor page fit applies, and the
  // report shows "None".
  view.fit_mode = FitMode::Custom;
  view.scroll_target = ScrollTarget{tab.current_page, fit.left, fit.top, 16, 28};
  return {};
}

}  // namespace quirelet::gui
