// The page view: the active tab's pages laid out in a scroll area, drawn from the textures the
// render service's results became, with placeholders while they are on their way, error panels
// for pages that failed and tiles at high zoom; it writes down what it wants rendered next.
#include <GL/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "banners/document_banner_host.hpp"
#include "comments/comment_tools_area.hpp"
#include "forms/form_page_area.hpp"
#include "home/home_area.hpp"
#include "page_view/middle_pan.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_paint.hpp"
#include "page_view/page_text_keeping.hpp"
#include "page_view/page_view_area.hpp"
#include "page_view/text_selection.hpp"
#include "panels/find_state.hpp"
#include "panels/panels_area.hpp"
#include "panels/search_hits.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/outlines.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr float kNearMargin = 400;
constexpr double kSlowRenderSeconds = 6.0;

std::uint32_t max_texture_side() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? static_cast<std::uint32_t>(side) : 4096;
}

std::vector<PageExtent> page_extents(const engine::DocumentSession& session) {
  std::vector<PageExtent> out;
  out.reserve(session.inspection.pages.size());
  for (const auto& page : session.inspection.pages) out.push_back({page.width, page.height});
  return out;
}

WantedImage wish(std::uint64_t page, std::uint64_t key, float scale) {
  WantedImage request;
  request.page = page;
  request.zoom_key = key;
  request.scale = scale;
  return request;
}

// The page's blurred shadow, 3 points below it and as wide as the blur.
constexpr float kPageShadowDrop = 3;
constexpr float kPageShadowBlur = 14;

// The outline is the theme's border a little lighter: every channel, alpha too, times 0.8.
ImU32 page_outline_colour(ui::Rgba border) {
  const auto scaled = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.8)); };
  return ui::kit::to_color(ui::Rgba{scaled(border.r), scaled(border.g), scaled(border.b), scaled(border.a)});
}

// The tiles of one visible page: stale ones from the farthest resolution to the closest, then
// the current ones, which are also wished for.
// True when every current tile was there to draw.
bool paint_tiles(ImDrawList& list, PageViewState& view, std::uint64_t page, const PagePlacement& placement,
                 PageExtent display, const ViewRect& visible, const PageViewFrame& in,
                 std::vector<WantedImage>& wishes) {
  std::vector<std::pair<double, const std::pair<const TileKey, PageTexture>*>> stale;
  for (const auto& entry : view.tiles) {
    if (entry.first.page != page || entry.first.zoom_key == in.key) continue;
    stale.emplace_back(std::abs(std::log(key_scale(entry.first.zoom_key) / in.render_scale)), &entry);
  }
  std::ranges::sort(stale, [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [far, entry] : stale) {
    const double s = key_scale(entry->first.zoom_key);
    const float ws = static_cast<float>(pixel_side(std::max(display.width, 1.0F), s));
    const float hs = static_cast<float>(pixel_side(std::max(display.height, 1.0F), s));
    const float x = static_cast<float>(entry->first.column * kTileSide);
    const float y = static_cast<float>(entry->first.row * kTileSide);
    paint_page_texture(list, placement, entry->second.handle(),
                       {x / ws, y / hs, (x + static_cast<float>(entry->second.width())) / ws,
                        (y + static_cast<float>(entry->second.height())) / hs});
  }
  const ViewRect& r = placement.rect;
  const auto a =
      unrotate_fraction(placement.rotation, (visible.x0 - r.x0) / r.width(), (visible.y0 - r.y0) / r.height());
  const auto b =
      unrotate_fraction(placement.rotation, (visible.x1 - r.x0) / r.width(), (visible.y1 - r.y0) / r.height());
  const float w = static_cast<float>(pixel_side(std::max(display.width, 1.0F), in.render_scale));
  const float h = static_cast<float>(pixel_side(std::max(display.height, 1.0F), in.render_scale));
  // Current tiles go pixel for pixel on the page's own pixel grid, so neighbours share edges.
  PagePlacement grid = placement;
  const bool quarter = placement.rotation % 180 == 90;
  grid.rect.x1 = grid.rect.x0 + (quarter ? h : w) / in.ppp;
  grid.rect.y1 = grid.rect.y0 + (quarter ? w : h) / in.ppp;
  bool all = true;
  for (const TileWish& t : tiles_for_span(display, in.render_scale, a[0], a[1], b[0], b[1])) {
    WantedImage request = wish(page, in.key, in.render_scale);
    request.mode = render::RenderMode::Tile;
    request.tile = t.tile;
    wishes.push_back(request);
    const auto found = view.tiles.find(TileKey{page, in.key, t.column, t.row});
    if (found == view.tiles.end()) {
      all = false;
      continue;
    }
    const float x = static_cast<float>(t.tile.x);
    const float y = static_cast<float>(t.tile.y);
    paint_page_texture(
        list, grid, found->second.handle(),
        {x / w, y / h, (x + static_cast<float>(t.tile.width)) / w, (y + static_cast<float>(t.tile.height)) / h});
  }
  return all;
}

void paint_error(ui::kit::Ui& ui, ImDrawList& list, const ViewRect& r, const std::string& error) {
  list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(251, 244, 244, 255));
  const ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  // A warning sign above the message.
  ui::kit::paint_icon(ui, {centre.x - 14, centre.y - 26 - 14}, {centre.x + 14, centre.y - 26 + 14}, "triangle-alert",
                      26, {200, 58, 58, 255});
  const std::string text = ui::fill_placeholders(ui::tr("This page couldn't be displayed.\n{e}"), {{"e", error}});
  // The message is read out too, as a label over the page.
  ui::kit::AccessNode node;
  node.id = ImGui::GetID(&error);
  node.role = ui::kit::Role::Label;
  node.label = text;
  node.bounds = ui::kit::Bounds{r.x0, r.y0, r.x1, r.y1};
  ui.registry().add(std::move(node));
  const float wrap = std::max(r.width() - 40, 80.0F);
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(12.5F, FLT_MAX, wrap, text.c_str());
  list.AddText(font, 12.5F, {centre.x - size.x / 2, centre.y}, IM_COL32(106, 42, 42, 255), text.c_str(), nullptr, wrap);
}

// These two texts stay in English in every language.
void paint_placeholder(ImDrawList& list, const ViewRect& r, double waited, ImU32 colour) {
  const char* text =
      waited > kSlowRenderSeconds ? "Still rendering \u2014 this page is unusually complex\u2026" : "Rendering\u2026";
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(12, FLT_MAX, 0, text);
  list.AddText(font, 12, {(r.x0 + r.x1 - size.x) / 2, (r.y0 + r.y1 - size.y) / 2}, colour, text);
}

// The content follows the pointer while the middle button drags it, and the primary button too
// while the hand is the tool: a closed hand while it does, an open hand over the hand's pages.
void follow_middle_pan(PageViewState& view, ImGuiWindow* window, const ImGuiIO& io, bool hand,
                       ui::shell::Context& context) {
  const bool middle = io.MouseClicked[2] || io.MouseDown[2] || io.MouseReleased[2];
  const int b = hand && !middle ? 0 : 2;
  const auto delta = pan_with_middle_button(view.pan_state, pan_input_of_frame(b, context.window_focused()));
  if (delta[0] != 0) ImGui::SetScrollX(window->Scroll.x - delta[0]);
  if (delta[1] != 0) ImGui::SetScrollY(window->Scroll.y - delta[1]);
  if (!view.pan_state.active && hand && ImGui::IsWindowHovered()) context.set_cursor(ui::shell::CursorShape::Grab);
  show_pan_cursor(view.pan_state, context);
}

// The button held since a press on the page area. After Escape cancelled the gesture the
// pointer is held back until no modifier key is held. It is also held back until every button
// is up and no release is left in the frame: a button still down would otherwise take the
// cancelled drag up again. True while it is held back.
bool follow_canvas_gesture(PageViewState& view, const ImGuiWindow* window, const ImGuiIO& io) {
  if (view.canvas_gesture && !io.MouseDown[*view.canvas_gesture]) view.canvas_gesture.reset();
  if (view.gesture_cancelled) {
    bool busy = io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper;
    for (int b = 0; b < 3; ++b) busy = busy || io.MouseDown[b] || io.MouseReleased[b];
    view.gesture_cancelled = busy;
    return busy;
  }
  for (const int b : {0, 2}) {
    if (!view.canvas_gesture && io.MouseClicked[b] && ImGui::IsWindowHovered() &&
        window->InnerRect.Contains(io.MouseClickedPos[b])) {
      view.canvas_gesture = b;
    }
  }
  return false;
}

}  // namespace

void PageViewArea::pump_without_pages(ui::shell::Context& context) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  DocumentTab& tab = tabs_[*active_tab_];
  const engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  tab.sync_with_document(*session);
  tab.view.wanted_requests.clear();
  tab.view.visible_pages.clear();
  pump_render_requests(context);
}

void PageViewArea::draw_banner(DocumentTab& tab, const engine::DocumentSession& session) {
  const BannerEffects banner =
      draw_document_banner(app_.ui(), app_.palette(), tab.banner, areas_.home.settings().highlight_fields, session);
  if (banner.signature_panel) app_.run_command("sign.panel");
  if (banner.properties) app_.open_dialog(ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(*banner.properties)});
}

void PageViewArea::draw_no_pages_label(std::uint64_t document) {
  const std::string area_id = "pages-" + std::to_string(document);
  ImGui::BeginChild(area_id.c_str(), ImGui::GetContentRegionAvail(), false);
  const std::string_view text = ui::tr("This document has no pages.");
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const ImVec2 room = ImGui::GetContentRegionAvail();
  ImGui::SetCursorPos({std::max(0.0F, (room.x - size.x) / 2), std::max(0.0F, (room.y - size.y) / 2)});
  (void)ui::kit::label(app_.ui(), text);
  ImGui::EndChild();
}

// The pages of the frame drawn at their places with their images, tiles, marks and overlays, the
// tools given the pointer over them, and the current page chosen from what shows most.
PageViewOutput PageViewArea::PageViewPaint(const ViewRect& viewport, const PageViewFrame& in) {
  DocumentTab& tab = in.tab;
  PageViewState& view = tab.view;
  engine::DocumentSession& session = in.session;
  const PageLayoutResult& layout = in.layout;
  const std::span<const PageExtent> extents = in.extents;
  const ImVec2 content_origin = in.content_origin;
  const bool held_back = in.held_back;
  ImDrawList& list = *ImGui::GetWindowDrawList();

  PageViewOutput out;
  std::vector<WantedImage>& wishes = out.wanted;
  std::vector<std::uint64_t>& shown = out.visible;
  std::vector<std::pair<std::uint64_t, PagePlacement>> placements;
  view.page_rects.clear();
  view.visible_page_rects.clear();
  view.visible_page_frames.clear();
  std::uint64_t candidate = tab.current_page;
  float best_visible = -1;
  float current_height = INFINITY;
  float current_visible = -1;
  const ViewRect near{viewport.x0 - kNearMargin, viewport.y0 - kNearMargin, viewport.x1 + kNearMargin,
                      viewport.y1 + kNearMargin};
  for (const std::uint64_t page : layout.candidates) {
    const ViewRect& laid = layout.rects[page];
    const float x0 = std::round((content_origin.x + laid.x0) * in.ppp) / in.ppp;
    const float y0 = std::round((content_origin.y + laid.y0) * in.ppp) / in.ppp;
    const ViewRect r{x0, y0, x0 + laid.width(), y0 + laid.height()};
    if (!r.intersects(near)) continue;
    view.page_rects.push_back({page, r});
    const bool visible = r.intersects(viewport);
    if (visible) {
      shown.push_back(page);
      view.visible_page_rects.push_back({page, r, false});
      view.visible_page_frames.push_back(
          {page, r, {std::max(extents[page].width, 1.0F), std::max(extents[page].height, 1.0F)}, view.view_rotation});
    }
    const float visible_height = std::min(r.y1, viewport.y1) - std::max(r.y0, viewport.y0);
    if (page == tab.current_page) {
      current_height = r.height();
      current_visible = visible_height;
    }
    if (visible_height > best_visible + 0.5F) {
      candidate = page;
      best_visible = visible_height;
    }
    ui::kit::paint_shadow(list, {r.x0, r.y0}, {r.x1, r.y1}, 0, {kPageShadowDrop, kPageShadowBlur, in.shadow});
    list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32_WHITE);
    const PagePlacement placement{r, extents[page], view.view_rotation};
    placements.emplace_back(page, placement);
    if (const auto error = view.render_errors.find(page); error != view.render_errors.end()) {
      paint_error(app_.ui(), list, r, error->second);
    } else {
      const PageExtent display{std::max(extents[page].width, 1.0F), std::max(extents[page].height, 1.0F)};
      const PageCover cover = page_cover(display, in.render_scale, in.key, in.max_texture);
      const auto image = view.page_images.find(page);
      if (cover.tiled && image != view.page_images.end() && image->second.zoom_key != kStaleKey &&
          key_scale(image->second.zoom_key) >= cover.base_scale) {
        wishes.push_back(wish(page, image->second.zoom_key, static_cast<float>(key_scale(image->second.zoom_key))));
      } else {
        wishes.push_back(wish(page, cover.base_key, cover.base_scale));
      }
      if (image != view.page_images.end()) {
        const bool exact = !cover.tiled && image->second.zoom_key == cover.base_key;
        if (visible) view.visible_page_rects.back().complete = exact;
        paint_page_texture(list, exact ? native_placement(placement, image->second.texture, in.ppp) : placement,
                           image->second.texture.handle(), {0, 0, 1, 1});
      } else {
        const double since = view.render_wait_since.try_emplace(page, in.now).first->second;
        paint_placeholder(list, r, in.now - since, in.placeholder);
      }
      if (cover.tiled && visible) {
        const ViewRect seen{std::max(r.x0, viewport.x0), std::max(r.y0, viewport.y0), std::min(r.x1, viewport.x1),
                            std::min(r.y1, viewport.y1)};
        const bool all_tiles = paint_tiles(list, view, page, placement, display, seen, in, wishes);
        view.visible_page_rects.back().complete = all_tiles && image != view.page_images.end();
      }
    }
    ui::kit::stroke_rect(list, {r.x0, r.y0}, {r.x1, r.y1}, in.outline, 0.5F, ui::kit::StrokeAt::Outside);
    paint_text_marks(list, view, page, placement);
  }
  const PageToolFrame tool_frame{tab, session, placements, list, in.now, ImGui::IsWindowHovered(), in.activated};
  paint_tool_feedback(tool_frame);
  areas_.links.hover_tip().reset();
  const bool pointer_free = !view.pan_state.middle_button_pan && !held_back;
  const bool over_link = pointer_free && areas_.links.handle_links(tab, session, placements, in.activated);
  // Over a link only text selection gives way (a selection already under way goes on); the
  // tools still get the pointer, so a comment lying over a link is picked instead of the link
  // being followed. While fields are laid out a press beside them starts no text selection, so
  // that it does not read as picking the words under the fields.
  const bool laying_out = active_tool_.family == ToolFamily::Select && areas_.form_page.fields_edited();
  if (pointer_free && !run_page_tool(tool_frame) && !laying_out && (!over_link || view.selecting)) {
    handle_text_pointer(view, placements, in.now,
                        active_tool_.family == ToolFamily::Select ? ClickRuns::SelectLines : ClickRuns::AsSingleClicks);
  }
  // The attach-file tool's click, carried out once the tools are done with this frame's pointer.
  if (const auto attach = std::exchange(view.attachment_request, std::nullopt)) {
    areas_.comment_tools.attach_file_at(attach->page, {attach->point[0], attach->point[1]});
  }
  // Painted once the tools have handled this frame's pointer, so their outlines and previews show
  // where the pointer is now rather than where it was a frame ago.
  paint_page_overlays(tool_frame);
  // Fill & Sign places its marks over the comments, so their tips would only be in the way.
  if (pointer_free && active_tool_.family != ToolFamily::FillSign) areas_.comment_tools.note_tip(tool_frame);
  view.page_edges.reset();
  if (view.page_layout == PageLayout::Single) {
    for (const LaidOutPage& laid : view.page_rects) {
      if (laid.page != tab.current_page) continue;
      view.page_edges = PageEdges{laid.page, laid.rect.y0 >= viewport.y0 - 0.5F, laid.rect.y1 <= viewport.y1 + 0.5F};
    }
  }
  if (pointer_free) areas_.menu.open(tab, session, placements);
  areas_.menu.draw(tab, session);
  // A page asked for but not scrolled to yet stays the current one meanwhile.
  if (view.page_layout != PageLayout::Single && !shown.empty() && !view.scroll_request) {
    const bool keeps = current_visible >= best_visible - 0.5F || current_visible >= current_height - 0.5F;
    if (!keeps) tab.current_page = candidate;
  }
  return out;
}

void PageViewArea::page_canvas(ui::shell::Context& context, std::uint64_t frame, bool canvas_input) {
  const auto started = std::chrono::steady_clock::now();
  if (last_view_frame_) {
    view_stats_.record_interval(std::chrono::duration<double, std::milli>(started - *last_view_frame_).count());
  }
  last_view_frame_ = started;
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  DocumentTab& tab = tabs_[*active_tab_];
  engine::DocumentSession* session = engine_.find(tab.document_id);
  if (session == nullptr) return;
  if (session->inspection.pages.empty()) {
    tab.view.pan_state.active = false;
    tab.view.pan_state.middle_button_pan = false;
    draw_no_pages_label(tab.document_id);
    return;
  }
  drawn_frame_ = frame;
  canvas_input_ = canvas_input;
  tab.sync_with_document(*session);
  draw_banner(tab, *session);
  PageViewState& view = tab.view;
  const std::vector<PageExtent> extents = page_extents(*session);
  const ImGuiIO& io = ImGui::GetIO();

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ViewRect canvas{origin.x, origin.y, origin.x + avail.x, origin.y + avail.y};
  // The fit takes this frame's canvas less a vertical scroll bar, whether or not the bar shows:
  // against the last frame's inner area a page whose height is near the view's made the bar come
  // and go, and the zoom with it, so the page never finished drawing; against the whole canvas a
  // fitted page came out wider than what shows and scrolled sideways.
  view.viewport_size = {std::max(avail.x - ImGui::GetStyle().ScrollbarSize, 0.0F), avail.y};
  LayoutInput input{extents,          view.page_layout,      view.cover_page,      view.view_rotation,
                    tab.current_page, view.viewport_size[0], view.viewport_size[1]};
  view.zoom = fit_zoom(view.fit_mode, view.zoom, input);
  // Ctrl and the wheel zoom around the pointer.
  if (io.KeyCtrl && io.MouseWheel != 0 && canvas.contains(io.MousePos.x, io.MousePos.y)) {
    tab.set_zoom(view.zoom * std::pow(1.1F, io.MouseWheel), {io.MousePos.x, io.MousePos.y});
  }
  view.viewport_rect = canvas;
  PageLayoutResult layout = lay_out_pages(input, view.zoom);
  // One page at a time: a wheel turn beyond a page that fits the view turns the page. Each wheel
  // event is weighed on its own, so two notches read in one frame are two notches, not one
  // turn of two lines.
  if (view.page_layout == PageLayout::Single && !context.wheel_turns().empty() && !layout.candidates.empty()) {
    const bool fits = layout.content_height <= view.viewport_size[1] + 1;
    const bool allowed =
        canvas_input && fits && !view.pan_state.middle_button_pan && canvas.contains(io.MousePos.x, io.MousePos.y);
    const bool modified = io.KeyCtrl || io.KeyShift || io.KeySuper;
    bool turned = false;
    for (const float turn : context.wheel_turns()) {
      const float delta = modified ? 0 : turn;
      // The window system reports wheels and touchpads in lines and without touch phases, so
      // every event goes in as a move in lines; the gesture states simply stay idle.
      turned = wheel_page_flip(tab, WheelUnit::Lines, delta, WheelPhase::Move, context.time(), allowed) || turned;
    }
    if (turned) {
      input.current_page = tab.current_page;
      layout = lay_out_pages(input, view.zoom);
    }
  }
  ScrollOffsets offsets = resolve_scroll(
      layout, {view.scroll_initialised, view.scroll_target, view.scroll_request, view.destination_request},
      view.viewport_size[0], view.viewport_size[1]);
  // The keys' scrolling moves on from wherever this frame stands.
  if (const float delta = std::exchange(tab.keyboard_scroll, 0.0F); delta != 0) {
    const float content_max = std::max(layout.content_height - view.viewport_size[1], 0.0F);
    offsets.y = std::clamp(offsets.y.value_or(view.scroll_y) + delta, 0.0F, content_max);
  }
  view.scroll_initialised = true;
  if (!offsets.keep_request) view.scroll_request.reset();
  view.scroll_target.reset();
  view.destination_request.reset();

  PageViewFrame in{tab, *session, layout, extents};
  in.ppp = context.pixels_per_point();
  last_pixels_per_point_ = in.ppp;
  in.render_scale = in.ppp * view.zoom * kPointsPerPdfPoint;
  in.key = zoom_key(in.render_scale);
  in.max_texture = max_texture_side();
  in.now = context.time();
  const ui::Palette palette = app_.palette();
  in.shadow = ui::kit::to_color(palette.shadow);
  in.outline = page_outline_colour(palette.border);
  in.placeholder = ui::kit::to_color(palette.text_weak);

  const std::string area_id = "pages-" + std::to_string(tab.document_id);
  ImGui::SetNextWindowContentSize({layout.content_width, layout.content_height});
  // Navigation takes effect in this very frame, so the current page follows what is drawn.
  if (offsets.x || offsets.y) ImGui::SetNextWindowScroll({offsets.x.value_or(-1), offsets.y.value_or(-1)});
  ImGui::BeginChild(area_id.c_str(), avail, false, ImGuiWindowFlags_HorizontalScrollbar);
  ui::kit::AccessNode node;
  node.id = ImGui::GetID("pages");
  node.role = ui::kit::Role::GenericContainer;
  node.label = std::string(ui::tr("Pages"));
  // Activated without the pointer, the pages follow the link under it, as a click there would.
  node.clickable = true;
  in.activated = app_.ui().take_click(node.id);
  node.bounds = ui::kit::Bounds{canvas.x0, canvas.y0, canvas.x1, canvas.y1};
  const ui::kit::ContainerScope container(app_.ui(), std::move(node));
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const bool held_back = follow_canvas_gesture(view, window, io);
  if (!canvas_input) {
    view.pan_state.active = false;
    view.pan_state.middle_button_pan = false;
  } else if (!held_back) {
    follow_middle_pan(view, window, io, active_tool_.family == ToolFamily::Hand, context);
  }
  const ImRect inner = window->InnerRect;
  in.content_origin = {window->Pos.x - window->Scroll.x, window->Pos.y - window->Scroll.y - layout.top};
  in.held_back = held_back;
  PageViewOutput painted = PageViewPaint({inner.Min.x, inner.Min.y, inner.Max.x, inner.Max.y}, in);
  view.scroll_y = window->Scroll.y;
  view.scroll_max_y = window->ScrollMax.y;
  ImGui::EndChild();

  view.shown_page = layout.candidates.empty() ? 0 : layout.candidates.front();
  if (view.page_layout == PageLayout::Single) {
    view.at_page_top = view.scroll_y <= 15;
    view.at_page_bottom = view.scroll_y >= std::max(layout.content_height - view.viewport_size[1], 0.0F) - 1;
  } else {
    view.at_page_top.reset();
    view.at_page_bottom.reset();
  }
  if (!page_field_focused_ && view.page_field_page != tab.current_page) {
    view.page_field = std::to_string(tab.current_page + 1);
    view.page_field_page = tab.current_page;
  }

  std::vector<WantedImage>& wishes = painted.wanted;
  std::vector<std::uint64_t>& shown = painted.visible;
  order_wishes(wishes, shown, tab.current_page);
  std::vector<TileKey> cached;
  cached.reserve(view.tiles.size());
  for (const auto& [key, texture] : view.tiles) cached.push_back(key);
  for (const TileKey& key : tiles_to_release(cached, wishes, tab.current_page, in.key, in.render_scale)) {
    (void)page_image_cache_remove(view.tiles, key);
  }
  // The find bar searches the tab's page texts too: its query asks for every page's text here.
  std::string_view query = view.search.open ? std::string_view(view.search.query) : std::string_view();
  if (const auto doc = areas_.panels.documents.find(tab.document_id);
      trimmed_query(query).empty() && doc != areas_.panels.documents.end() && doc->second.find) {
    query = doc->second.find->searched_query;
  }
  append_text_requests(wishes, {shown, extents.size(), tab.current_page, active_tool_.family == ToolFamily::Hand, query,
                                [&view](std::uint64_t page) {
                                  return page_text_unrequested(view.page_texts, view.failed_texts, page);
                                }});
  std::vector<std::uint64_t> texts;
  texts.reserve(view.page_texts.size());
  for (const auto& [page, text] : view.page_texts) texts.push_back(page);
  for (const std::uint64_t page : page_texts_to_release(
           {texts, shown, tab.current_page,
            view.text_selection ? std::optional<std::uint64_t>(view.text_selection->page) : std::nullopt,
            view.search.open || !trimmed_query(query).empty()})) {
    view.page_texts.erase(page);
  }
  view.wanted_requests = std::move(wishes);
  view.visible_pages = std::move(shown);
  pump_render_requests(context);
  // The composer floats next to the point clicked, where the tip of a comment or link under the
  // pointer would go, and the tip's layer lies above it: while a text is being typed there, the
  // pages show no tips rather than cover the box being typed into.
  if (areas_.comment_tools.composer_open()) areas_.links.hover_tip().reset();
  areas_.links.draw_hover_tip();
  view_stats_.record_frame(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace quirelet::gui
