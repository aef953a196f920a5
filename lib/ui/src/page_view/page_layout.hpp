#pragma once
// The arithmetic of the page view: the zoom a fit mode chooses, where every page lies in the
// scrollable content, where the scroll area must stand after a navigation request, the zoom
// steps of the zoom buttons and the identity of a rendering resolution. Pure functions, so the
// drawing code and the tests share one source of truth.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::gui {

enum class FitMode : std::uint8_t { Width = 0, Page = 1, Height = 2, Custom = 3 };
enum class PageLayout : std::uint8_t { Continuous = 0, TwoUp = 1, Single = 2 };

// Zoom 1 shows a PDF point as 96/72 screen points, the paper's size on a 96-dpi screen.
inline constexpr float kPointsPerPdfPoint = 4.0F / 3.0F;
inline constexpr float kMinZoom = 0.08F;
inline constexpr float kMaxZoom = 64.0F;
inline constexpr float kPageGap = 14;
inline constexpr float kTopMargin = 28;
inline constexpr float kMinPageLeft = 70;
// The key an image made before the document changed carries: it matches no request.
inline constexpr std::uint64_t kStaleKey = ~std::uint64_t{0};

struct ViewRect {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  [[nodiscard]] float width() const noexcept { return x1 - x0; }
  [[nodiscard]] float height() const noexcept { return y1 - y0; }
  [[nodiscard]] bool contains(float x, float y) const noexcept { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  [[nodiscard]] bool intersects(const ViewRect& o) const noexcept {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The rectangle with `by` points more on every side.
[[nodiscard]] inline ViewRect grown(const ViewRect& box, float by) noexcept {
  return {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by};
}

// A page's size in PDF points as displayed, its own rotation already applied.
struct PageExtent {
  float width = 0;
  float height = 0;
};

struct LayoutInput {
  std::span<const PageExtent> pages;
  PageLayout layout = PageLayout::Continuous;
  bool cover_page = false;
  std::uint16_t view_rotation = 0;
  std::uint64_t current_page = 0;
  float viewport_width = 800;
  float viewport_height = 600;
};

// The page's extent on screen at zoom 1 before the scale: swapped by a quarter-turn view.
[[nodiscard]] PageExtent view_extent(PageExtent page, std::uint16_t view_rotation);

// The zoom `mode` chooses for the viewport, clamped to the zoom range; `zoom` for Custom.
[[nodiscard]] float fit_zoom(FitMode mode, float zoom, const LayoutInput& input);

struct PageLayoutResult {
  // One rectangle per page in page order, in content coordinates.
  std::vector<ViewRect> rects;
  // The pages the view draws: all of them, or only the shown one in single-page layout.
  std::vector<std::uint64_t> candidates;
  float content_width = 0;
  float content_height = 0;
  // The content's top: in single-page layout the shown page's top less the margin.
  float top = 0;
};

[[nodiscard]] PageLayoutResult lay_out_pages(const LayoutInput& input, float zoom);

// Navigation requests the next frame's layout turns into scroll offsets.
struct ScrollRequest {
  std::uint64_t page = 0;
  float fraction = 0;  // of the page's height, brought to the top of the view
};
struct ScrollTarget {
  std::uint64_t page = 0;
  float fx = 0;  // the point of the page, as fractions of its size
  float fy = 0;
  float vx = 0;  // where it lands, in points from the viewport's top-left
  float vy = 0;
};
struct DestinationAxis {
  float fraction = 0;
  float viewport = 0;
};
struct DestinationTarget {
  std::optional<DestinationAxis> x;
  std::optional<DestinationAxis> y;
  std::uint64_t page = 0;
};

struct ScrollOffsets {
  std::optional<float> x;
  std::optional<float> y;
  // The scroll request waits for the next frame when a scroll target was used in this one.
  bool keep_request = false;
};

struct ScrollRequests {
  bool initialised = true;
  std::optional<ScrollTarget> target;
  std::optional<ScrollRequest> request;
  std::optional<DestinationTarget> destination;
};

[[nodiscard]] ScrollOffsets resolve_scroll(const PageLayoutResult& layout, const ScrollRequests& requests,
                                           float viewport_width, float viewport_height);

// The identity of a rendering resolution: round(pixels per point x 65536), saturated.
[[nodiscard]] std::uint64_t zoom_key(double scale);
[[nodiscard]] inline double key_scale(std::uint64_t key) {
  return static_cast<double>(key) / 65536.0;
}

// The next zoom step above (in) or below (out) `zoom`; a zoom within 1 % of a step counts as
// that step. None at either end of the steps.
[[nodiscard]] std::optional<float> zoom_step(float zoom, bool in);

// Fractions of a page turned by the view (forward) and back (inverse): 0, 90, 180 or 270.
[[nodiscard]] std::array<float, 2> rotate_fraction(std::uint16_t rotation, float fx, float fy);
[[nodiscard]] std::array<float, 2> unrotate_fraction(std::uint16_t rotation, float fx, float fy);

// Zooming onto a rectangle of the screen: the new zoom and where the view is to stand.
struct ZoomToRect {
  float zoom = 1;
  ScrollTarget target;
};
struct LaidOutPage {
  std::uint64_t page = 0;
  ViewRect rect;  // on screen
};
[[nodiscard]] std::optional<ZoomToRect> zoom_to_rect(std::span<const LaidOutPage> pages, ViewRect viewport, float zoom,
                                                     ViewRect area);

}  // namespace quirelet::gui
