#include "app/document_tab.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "page_view/page_navigation.hpp"
#include "panels/search_hits.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

namespace {

// Going back stops at the 200 most recent pages.
constexpr std::size_t kHistoryLimit = 200;

// How far outside a page a zoom's anchor may lie and still hold to that page.
constexpr float kAnchorSlack = 14;

std::uint64_t last_page(std::uint64_t page_count) {
  return page_count == 0 ? 0 : page_count - 1;
}

// Where a destination's view sits on its page as shown: fractions of the displayed width and
// height, none for a coordinate the destination leaves out.
struct ShownFractions {
  std::optional<float> x;
  std::optional<float> y;
};

ShownFractions shown_fractions(const render::PageInfo& page, std::uint16_t turn, std::optional<float> left,
                               std::optional<float> top) {
  const render::Rect4& box = page.page_box;
  const auto fraction = [](float offset, float length) -> std::optional<float> {
    const float f = offset / std::max(length, 0.001F);
    if (!std::isfinite(f)) return std::nullopt;
    return std::clamp(f, 0.0F, 1.0F);
  };
  // Across from the box's left edge, down from its top.
  const std::optional<float> fx = left ? fraction(*left - box[0], box[2] - box[0]) : std::nullopt;
  const std::optional<float> fy = top ? fraction(box[3] - *top, box[3] - box[1]) : std::nullopt;
  const auto flip = [](std::optional<float> f) { return f ? std::optional(1 - *f) : std::nullopt; };
  switch (turn) {
    case 90: return {flip(fy), fx};
    case 180: return {flip(fx), flip(fy)};
    case 270: return {fy, flip(fx)};
    default: return {fx, fy};
  }
}

}  // namespace

void DocumentTab::go_to_page(std::uint64_t page) {
  const std::uint64_t target = std::min(page, last_page(page_count));
  if (target != current_page) {
    if (back_history.empty() || back_history.back() != current_page) {
      if (back_history.size() >= kHistoryLimit) back_history.erase(back_history.begin());
      back_history.push_back(current_page);
    }
    forward_history.clear();
  }
  view.scroll_request = ScrollRequest{target, 0};
  current_page = target;
  view.page_field = std::to_string(target + 1);
}

bool DocumentTab::go_to_typed_page(std::string_view text, std::span<const std::string> page_labels) {
  const auto target = typed_page_target(text, page_labels, page_labels.size());
  if (!target) return false;
  go_to_page(*target);
  return true;
}

void DocumentTab::go_to_destination(const render::Destination& destination, std::span<const render::PageInfo> pages) {
  go_to_page(destination.page_index);
  view.destination_request.reset();
  if (current_page >= pages.size()) return;
  const render::PageInfo& page = pages[current_page];
  const auto turn = static_cast<std::uint16_t>((page.rotation + view.view_rotation) % 360);
  // A zoom the destination sets drops the anchor of an earlier zoom still waiting: held to its
  // point, the view would not reach the destination.
  const auto custom_zoom = [&](float zoom) {
    view.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    view.fit_mode = FitMode::Custom;
    view.scroll_target.reset();
  };
  // The target point lands 70 points from the view's left edge, at its top.
  const auto show = [&](const ShownFractions& at) {
    if (!at.x && !at.y) return;
    const auto axis = [](std::optional<float> f, float offset) {
      return f ? std::optional(DestinationAxis{*f, offset}) : std::nullopt;
    };
    view.destination_request = DestinationTarget{axis(at.x, 70), axis(at.y, 0), current_page};
  };
  std::visit(
      [&](const auto& v) {
        using View = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<View, render::DestXyz>) {
          // A zoom of 0 keeps the zoom as it is.
          if (v.zoom && *v.zoom > 0) custom_zoom(*v.zoom);
          show(shown_fractions(page, turn, v.left, v.top));
        } else if constexpr (std::is_same_v<View, render::DestFit>) {
          view.fit_mode = FitMode::Page;
        } else if constexpr (std::is_same_v<View, render::DestFitH>) {
          view.fit_mode = FitMode::Width;
          show(shown_fractions(page, turn, std::nullopt, v.top));
        } else if constexpr (std::is_same_v<View, render::DestFitV>) {
          view.fit_mode = FitMode::Height;
          show(shown_fractions(page, turn, v.left, std::nullopt));
        } else if constexpr (std::is_same_v<View, render::DestFitR>) {
          const ShownFractions a = shown_fractions(page, turn, v.left, v.top);
          const ShownFractions b = shown_fractions(page, turn, v.right, v.bottom);
          if (!a.x || !a.y || !b.x || !b.y) return;
          const bool sideways = view.view_rotation == 90 || view.view_rotation == 270;
          const float width = sideways ? page.height : page.width;
          const float height = sideways ? page.width : page.height;
          const float w = width * std::abs(*a.x - *b.x);
          const float h = height * std::abs(*a.y - *b.y);
          const auto& [vw, vh] = view.viewport_size;
          if (w >= 1 && h >= 1 && vw >= 1 && vh >= 1) {
            custom_zoom(std::min(vw / (w * kPointsPerPdfPoint), vh / (h * kPointsPerPdfPoint)));
          }
          view.destination_request = DestinationTarget{DestinationAxis{(*a.x + *b.x) / 2, vw / 2},
                                                       DestinationAxis{(*a.y + *b.y) / 2, vh / 2}, current_page};
        }
      },
      destination.view);
}

// A change of the document (an edit, undo, a reload) makes every cached image stale.
void DocumentTab::sync_with_document(const engine::DocumentSession& session) {
  const bool changed = view.seen_revision != session.revision || view.seen_service != session.render.get();
  if (changed) {
    view.invalidate_page_images();
    view.seen_revision = session.revision;
    view.seen_service = session.render.get();
  }
  const std::span<const render::PageInfo> pages = session.inspection.pages;
  if (page_count != pages.size() || page_heights.size() != pages.size() || changed) take_pages(pages);
  // A document without pages leaves page 0 current, so the page field reads "1" as a fresh tab's
  // does. The field is rewritten when the page moved or the document changed: this runs every
  // frame, and rewriting it unasked would overwrite a number being typed into it.
  const std::uint64_t last = page_count > 0 ? page_count - 1 : 0;
  if (current_page > last || changed) {
    current_page = std::min(current_page, last);
    view.page_field = std::to_string(current_page + 1);
  }
  if (changed) drop_requests_past(last);
}

// The view's requests that name a page the document no longer has go. A request for a page that
// is still there stays: this runs at the first frame after the change, so it may have been made
// after the edit (Tab to a field on the next page commits the value and then turns the page), and
// dropping it would leave the page unturned.
void DocumentTab::drop_requests_past(std::uint64_t last) {
  const auto gone = [&](std::uint64_t page) { return page_count == 0 || page > last; };
  if (view.scroll_request && gone(view.scroll_request->page)) view.scroll_request.reset();
  if (view.scroll_target && gone(view.scroll_target->page)) view.scroll_target.reset();
  if (view.destination_request && gone(view.destination_request->page)) view.destination_request.reset();
  if (view.highlight && gone(view.highlight->page)) view.highlight.reset();
}

void DocumentTab::forget_page(std::uint64_t page, const engine::DocumentSession& session) {
  // Any other change since the last frame still re-reads the whole document there.
  const bool only_this_change = view.seen_service == session.render.get() && view.seen_revision + 1 == session.revision;
  view.forget_page(page);
  if (only_this_change) view.seen_revision = session.revision;
}

void DocumentTab::take_pages(std::span<const render::PageInfo> pages) {
  page_count = pages.size();
  page_heights.clear();
  page_heights.reserve(pages.size());
  for (const render::PageInfo& page : pages) page_heights.push_back(page.height);
}

void DocumentTab::reveal_find_hit(std::uint64_t page) {
  float fraction = 0;
  if (view.current_hit && *view.current_hit < view.search_hits.size()) {
    const SearchHit& hit = view.search_hits[*view.current_hit];
    const auto text = view.page_texts.find(hit.page);
    if (hit.page == page && page < page_heights.size() && text != view.page_texts.end() && text->second &&
        hit.start < text->second->size()) {
      fraction = search_hit_fraction(text->second->chars[hit.start].y0, page_heights[page]);
    }
  }
  reveal_find_hit(page, fraction);
}

void DocumentTab::reveal_find_hit(std::uint64_t page, float fraction) {
  current_page = page;
  view.scroll_request = ScrollRequest{page, std::isfinite(fraction) ? std::clamp(fraction, 0.0F, 1.0F) : 0.0F};
}

void DocumentTab::start_search(SearchState search) {
  view.search = std::move(search);
  view.search_hits.clear();
  view.current_hit.reset();
  // In page order from the current page on, then from the first page: the first page searched
  // that has a hit makes it current, so an earlier page must not come first.
  std::vector<std::uint64_t> searched;
  for (const auto& [page, text] : view.page_texts) searched.push_back(page);
  std::ranges::sort(searched);
  std::ranges::rotate(searched, std::ranges::lower_bound(searched, current_page));
  for (const std::uint64_t page : searched) {
    if (const auto shown = refresh_page_search_hits(view, view.search, page, current_page)) {
      reveal_find_hit(*shown);
    }
  }
}

bool DocumentTab::navigate_history(bool forward) {
  std::vector<std::uint64_t>& from = forward ? forward_history : back_history;
  std::vector<std::uint64_t>& to = forward ? back_history : forward_history;
  if (from.empty()) return false;
  // The page may be gone since: the document lost pages after it was noted.
  const std::uint64_t target = std::min(from.back(), last_page(page_count));
  from.pop_back();
  to.push_back(current_page);
  view.scroll_request = ScrollRequest{target, 0};
  current_page = target;
  view.page_field = std::to_string(target + 1);
  return true;
}

void DocumentTab::step_page(bool forward) {
  if (forward) {
    go_to_page(next_page_target(view.page_layout, view.cover_page, current_page));
  } else {
    go_to_page(previous_page_target(view.page_layout, view.cover_page, current_page));
  }
}

void DocumentTab::set_zoom(float zoom, std::array<float, 2> anchor) {
  view.zoom = std::isnan(zoom) ? view.zoom : std::clamp(zoom, kMinZoom, kMaxZoom);
  view.fit_mode = FitMode::Custom;
  const ViewRect& canvas = view.viewport_rect;
  // An anchor in the margin beside a page, or in the gap to the next one, still holds to that page.
  const auto hit = std::ranges::find_if(view.page_rects, [&](const LaidOutPage& p) {
    return grown(p.rect, kAnchorSlack).contains(anchor[0], anchor[1]);
  });
  if (hit == view.page_rects.end() || !std::isfinite(canvas.x0)) {
    view.scroll_request = ScrollRequest{current_page, 0};
    return;
  }
  const ViewRect& r = hit->rect;
  const auto fraction = [](float offset, float length) {
    return std::clamp(offset / std::max(length, 0.001F), 0.0F, 1.0F);
  };
  view.scroll_target =
      ScrollTarget{hit->page, fraction(anchor[0] - r.x0, r.width()), fraction(anchor[1] - r.y0, r.height()),
                   anchor[0] - canvas.x0, anchor[1] - canvas.y0};
}

void DocumentTab::set_zoom_centered(float zoom) {
  const ViewRect& r = view.viewport_rect;
  set_zoom(zoom, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
}

void DocumentTab::step_zoom(bool in) {
  if (const auto step = zoom_step(view.zoom, in)) set_zoom_centered(*step);
}

void DocumentTab::rotate_view(bool clockwise) {
  view.view_rotation = static_cast<std::uint16_t>((view.view_rotation + (clockwise ? 90 : 270)) % 360);
  view.scroll_request = ScrollRequest{current_page, 0};
}

void DocumentTab::zoom_to_rect(ViewRect area) {
  const ViewRect viewport{view.viewport_rect.x0, view.viewport_rect.y0, view.viewport_rect.x0 + view.viewport_size[0],
                          view.viewport_rect.y0 + view.viewport_size[1]};
  const auto zoomed = gui::zoom_to_rect(view.page_rects, viewport, view.zoom, area);
  if (!zoomed) return;
  view.fit_mode = FitMode::Custom;
  view.zoom = zoomed->zoom;
  view.scroll_target = zoomed->target;
}

std::vector<std::pair<std::uint64_t, std::string_view>> DocumentTab::page_errors_sorted() const {
  // The errors are kept by page, so they come in page order.
  std::vector<std::pair<std::uint64_t, std::string_view>> errors;
  errors.reserve(view.render_errors.size());
  for (const auto& [page, message] : view.render_errors) errors.emplace_back(page, message);
  return errors;
}

}  // namespace quirelet::gui
