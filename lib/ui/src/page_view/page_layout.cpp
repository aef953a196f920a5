/*
 * Turns page sizes, a zoom and a viewport into page rectangles, and navigation requests into
 * scroll offsets. The results chain: the zoom from fit_zoom goes into lay_out_pages, whose
 * rectangles resolve_scroll reads, and zoom_to_rect yields a zoom plus a target in the form
 * resolve_scroll takes. Page positions travel as fractions of a page, so they stay valid when the
 * zoom changes. No state is kept between calls, so a caller must lay out again after changing the
 * zoom, view rotation or layout before resolving a scroll.
 */
#include "page_view/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quirelet::gui {
namespace {

// Equals twice kMinPageLeft, so a page fitted to the width just fills the content width that
// lay_out_pages computes with the same margin.
constexpr float kFitSideMargin = 140;
constexpr float kFitVerticalMargin = 56;
constexpr float kMinFitWidth = 100;

// Must stay ascending: zoom_step takes the first match from either end.
constexpr std::array<float, 17> ZOOM_STEPS = {0.10F, 0.25F, 0.33F, 0.50F, 0.66F, 0.75F, 1.00F, 1.25F, 1.50F,
                                              2.00F, 3.00F, 4.00F, 6.00F, 8.00F, 12.0F, 16.0F, 32.0F};

// NaN needs its own answer, since std::clamp would hand it back unchanged; infinities end at the
// limits.
float clamp_zoom(float zoom) {
  if (std::isnan(zoom)) return 1;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int columns(PageLayout layout) {
  return layout == PageLayout::TwoUp ? 2 : 1;
}

}  // namespace

PageExtent view_extent(PageExtent page, std::uint16_t view_rotation) {
  if (view_rotation % 180 == 90) std::swap(page.width, page.height);
  return page;
}

float fit_zoom(FitMode mode, float zoom, const LayoutInput& input) {
  if (mode == FitMode::Custom) return clamp_zoom(zoom);
  // Starting at 1 keeps the divisions below from dividing by zero when there are no pages or only
  // empty ones.
  float max_w = 1;
  float max_h = 1;
  for (const PageExtent& raw : input.pages) {
    const PageExtent page = view_extent(raw, input.view_rotation);
    if (!std::isnan(page.width)) max_w = std::max(max_w, page.width);
    if (!std::isnan(page.height)) max_h = std::max(max_h, page.height);
  }
  float w = max_w;
  float h = max_h;
  // In single-page layout, Page and Height fit the shown page alone. Width still uses the widest
  // page, so paging through mixed sizes keeps the zoom steady.
  if (input.layout == PageLayout::Single && input.current_page < input.pages.size()) {
    const PageExtent page = view_extent(input.pages[input.current_page], input.view_rotation);
    w = std::max(page.width, 1.0F);
    h = std::max(page.height, 1.0F);
  }
  const float cols = static_cast<float>(columns(input.layout));
  const float avail_w = std::max(input.viewport_width - kFitSideMargin, kMinFitWidth);
  // The gap between two pages is in screen points and does not scale, so it comes off before
  // dividing by the page widths.
  const float row_w = avail_w - kPageGap * (cols - 1);
  float fitted = zoom;
  switch (mode) {
    // A page 612 points wide in an 800-point viewport: (800 - 140) / (612 * 4/3) = 660 / 816,
    // about 0.81.
    case FitMode::Width: fitted = row_w / (cols * max_w * kPointsPerPdfPoint); break;
    case FitMode::Page: {
      const float by_width = row_w / (cols * w * kPointsPerPdfPoint);
      const float by_height = (input.viewport_height - kFitVerticalMargin) / (h * kPointsPerPdfPoint);
      fitted = std::isnan(by_height) ? by_width : std::min(by_width, by_height);
      break;
    }
    case FitMode::Height: fitted = (input.viewport_height - kFitVerticalMargin) / (h * kPointsPerPdfPoint); break;
    case FitMode::Custom: break;
  }
  return clamp_zoom(fitted);
}

PageLayoutResult lay_out_pages(const LayoutInput& input, float zoom) {
  PageLayoutResult out;
  const float s = zoom * kPointsPerPdfPoint;
  const int cols = columns(input.layout);
  float max_w = 0;
  for (const PageExtent& raw : input.pages) {
    const float w = view_extent(raw, input.view_rotation).width;
    if (!std::isnan(w)) max_w = std::max(max_w, w);
  }
  // Wide enough for the widest page with its margins, and at least the viewport, so that narrower
  // pages centre in it.
  const float cw = std::max(input.viewport_width, max_w * s * static_cast<float>(cols) + kFitSideMargin);
  out.content_width = cw;
  out.rects.reserve(input.pages.size());
  float y = kTopMargin;
  const auto size_of = [&](std::size_t i) {
    const PageExtent page = view_extent(input.pages[i], input.view_rotation);
    return PageExtent{s * page.width, s * page.height};
  };
  if (input.layout == PageLayout::TwoUp) {
    std::size_t i = 0;
    bool first_row = true;
    while (i < input.pages.size()) {
      const bool cover_row = first_row && input.cover_page;
      // An odd page left at the end gets a row of its own, centred, unlike the cover.
      const std::size_t count = cover_row ? 1 : std::min<std::size_t>(2, input.pages.size() - i);
      float row_w = kPageGap * static_cast<float>(count - 1);
      float row_h = 0;
      for (std::size_t k = 0; k < count; ++k) {
        row_w += size_of(i + k).width;
        row_h = std::max(row_h, size_of(i + k).height);
      }
      // The cover starts half a gap right of the middle, where the right-hand page of an equal
      // pair begins.
      float x = cover_row ? std::max(cw / 2 + kPageGap / 2, kMinPageLeft) : std::max((cw - row_w) / 2, kMinPageLeft);
      for (std::size_t k = 0; k < count; ++k) {
        const PageExtent size = size_of(i + k);
        const float top = y + (row_h - size.height) / 2;
        out.rects.push_back({x, top, x + size.width, top + size.height});
        x += size.width + kPageGap;
      }
      y += row_h + kPageGap;
      i += count;
      first_row = false;
    }
  } else {
    for (std::size_t i = 0; i < input.pages.size(); ++i) {
      const PageExtent size = size_of(i);
      const float left = std::max((cw - size.width) / 2, kMinPageLeft);
      out.rects.push_back({left, y, left + size.width, y + size.height});
      y += size.height + kPageGap;
    }
  }
  if (out.rects.empty()) return out;
  if (input.layout == PageLayout::Single) {
    // Pages keep their place in the full column here too; only the reported top and height narrow
    // to the shown page. An index past the end shows the last page.
    const std::uint64_t shown = std::min<std::uint64_t>(input.current_page, out.rects.size() - 1);
    out.candidates = {shown};
    // With pages 1056 high on screen, the second starts at 28 + 1056 + 14 = 1098, giving top 1070
    // and height 1112.
    out.top = out.rects[shown].y0 - kTopMargin;
    out.content_height = out.rects[shown].height() + 2 * kTopMargin;
  } else {
    out.candidates.resize(out.rects.size());
    for (std::size_t i = 0; i < out.rects.size(); ++i) out.candidates[i] = i;
    out.top = 0;
    float bottom = 0;
    for (const ViewRect& r : out.rects) bottom = std::max(bottom, r.y1);
    out.content_height = bottom + kTopMargin;
  }
  return out;
}

ScrollOffsets resolve_scroll(const PageLayoutResult& layout, const ScrollRequests& requests, float viewport_width,
                             float viewport_height) {
  ScrollOffsets out;
  if (layout.rects.empty()) return out;
  // A page past the end resolves to the last one; the early return above keeps size() - 1 from
  // wrapping.
  const auto rect_of = [&](std::uint64_t page) { return layout.rects[std::min(page, layout.rects.size() - 1)]; };
  if (!requests.initialised) {
    out.x = 0;
    out.y = 0;
    // The first frame has no scroll range yet: a page asked for before it (by the document's
    // initial view, a start-up option or the reopened session) is scrolled to on the next.
    out.keep_request = requests.request.has_value();
  } else if (requests.target) {
    const ScrollTarget& t = *requests.target;
    const ViewRect r = rect_of(t.page);
    out.x = std::max(0.0F, r.x0 + t.fx * r.width() - t.vx);
    out.y = std::max(0.0F, r.y0 - layout.top + t.fy * r.height() - t.vy);
    out.keep_request = requests.request.has_value();
  } else if (requests.request) {
    const ViewRect r = rect_of(requests.request->page);
    // Stops one gap short, so a strip of background shows above the page at fraction 0.
    out.y = std::max(0.0F, r.y0 - layout.top - kPageGap + requests.request->fraction * r.height());
  }
  // Applied last and per axis: an axis the destination names replaces the offset chosen above, the
  // other keeps it. These offsets are also capped at the end of the scroll range.
  if (requests.destination) {
    const DestinationTarget& d = *requests.destination;
    const ViewRect r = rect_of(d.page);
    if (d.x) {
      out.x = std::min(std::max(layout.content_width - viewport_width, 0.0F),
                       std::max(r.x0 + d.x->fraction * r.width() - d.x->viewport, 0.0F));
    }
    if (d.y) {
      out.y = std::min(std::max(layout.content_height - viewport_height, 0.0F),
                       std::max(r.y0 - layout.top + d.y->fraction * r.height() - d.y->viewport, 0.0F));
    }
  }
  return out;
}

std::uint64_t zoom_key(double scale) {
  const double value = std::round(scale * 65536.0);
  // Written as a negation so that NaN gives 0 along with zero and negative scales.
  if (!(value > 0)) return 0;
  // The literal rounds to 2^64 as a double, which no longer fits the integer; converting it would
  // be undefined.
  if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::optional<float> zoom_step(float zoom, bool in) {
  if (in) {
    // The 1 % lead skips a step the zoom practically stands on: from 0.995, z is about 1.005, so
    // the answer is 1.25, not 1.00.
    const float z = zoom * 1.01F;
    for (float step : ZOOM_STEPS) {
      if (step > z) return step;
    }
    return std::nullopt;
  }
  const float z = zoom * 0.99F;
  for (auto it = ZOOM_STEPS.rbegin(); it != ZOOM_STEPS.rend(); ++it) {
    if (*it < z) return *it;
  }
  return std::nullopt;
}

// Quarter turns run clockwise: at 90 the top-left corner (0, 0) goes to the top-right (1, 0).
// Other angles leave the point alone.
std::array<float, 2> rotate_fraction(std::uint16_t rotation, float fx, float fy) {
  switch (rotation) {
    case 90: return {1 - fy, fx};
    case 180: return {1 - fx, 1 - fy};
    case 270: return {fy, 1 - fx};
    default: return {fx, fy};
  }
}

// Undoes rotate_fraction for the same angle: at 90, (0.25, 0.1) turns into (0.9, 0.25) and comes
// back here. The 90 and 270 cases are therefore swapped between the two.
std::array<float, 2> unrotate_fraction(std::uint16_t rotation, float fx, float fy) {
  switch (rotation) {
    case 90: return {fy, 1 - fx};
    case 180: return {1 - fx, 1 - fy};
    case 270: return {1 - fy, fx};
    default: return {fx, fy};
  }
}

std::optional<ZoomToRect> zoom_to_rect(std::span<const LaidOutPage> pages, ViewRect viewport, float zoom,
                                       ViewRect area) {
  const float cx = (area.x0 + area.x1) / 2;
  const float cy = (area.y0 + area.y1) / 2;
  // The centre of the area decides the page; if it falls in a gap or margin there is no result.
  const auto hit = std::ranges::find_if(pages, [&](const LaidOutPage& p) { return p.rect.contains(cx, cy); });
  if (hit == pages.end()) return std::nullopt;
  ZoomToRect out;
  const ViewRect& r = hit->rect;
  out.target.page = hit->page;
  out.target.fx = std::clamp((cx - r.x0) / r.width(), 0.0F, 1.0F);
  out.target.fy = std::clamp((cy - r.y0) / r.height(), 0.0F, 1.0F);
  out.target.vx = viewport.width() / 2;
  out.target.vy = viewport.height() / 2;
  // The floor of 1 keeps an area without extent from dividing by zero. An area of 200 x 100 in an
  // 800 x 600 viewport gives ratios 4 and 6; the smaller keeps the whole area visible.
  const float rx = viewport.width() / std::max(area.width(), 1.0F);
  const float ry = viewport.height() / std::max(area.height(), 1.0F);
  const float r_min = std::isnan(ry) ? rx : std::min(rx, ry);
  out.zoom = clamp_zoom(zoom * r_min);
  return out;
}

}  // namespace quirelet::gui
