#include "render_context.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "far_path_clip.hpp"
#include "pixel_math.hpp"
#include "pixel_math_sse2.hpp"
#include "span_fill.hpp"

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;

cairo_matrix_t to_cairo(const Matrix& m) noexcept {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m[0], m[1], m[2], m[3], m[4], m[5]);
  return out;
}

bool finite(const pdf_interpret::Point& p) noexcept {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool all_points_finite(const Path& path) noexcept {
  for (const auto& element : path) {
    const bool ok = std::visit(
        [](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, el::MoveTo> || std::is_same_v<T, el::LineTo>) {
            return finite(e.p);
          } else if constexpr (std::is_same_v<T, el::QuadTo>) {
            return finite(e.p1) && finite(e.p2);
          } else if constexpr (std::is_same_v<T, el::CurveTo>) {
            return finite(e.p1) && finite(e.p2) && finite(e.p3);
          } else {
            return true;
          }
        },
        element);
    if (!ok) return false;
  }
  return true;
}

// Every point of the path, control points included.
template <typename Visit>
void for_each_point(const Path& path, Visit&& visit) {
  for (const auto& element : path) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, el::MoveTo> || std::is_same_v<T, el::LineTo>) {
            visit(e.p);
          } else if constexpr (std::is_same_v<T, el::QuadTo>) {
            visit(e.p1);
            visit(e.p2);
          } else if constexpr (std::is_same_v<T, el::CurveTo>) {
            visit(e.p1);
            visit(e.p2);
            visit(e.p3);
          }
        },
        element);
  }
}

// Cairo has no quadratic segment: a cubic with the control points at two thirds. Every point
// handed to Cairo goes through `map` first.
template <typename Map>
void append_elements(cairo_t* cr, const Path& path, Map map) {
  pdf_interpret::Point current;
  pdf_interpret::Point start;
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      const auto p = map(move->p);
      cairo_move_to(cr, p.x, p.y);
      current = start = move->p;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      const auto p = map(line->p);
      cairo_line_to(cr, p.x, p.y);
      current = line->p;
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      const auto c1 =
          map({current.x + 2.0 / 3.0 * (quad->p1.x - current.x), current.y + 2.0 / 3.0 * (quad->p1.y - current.y)});
      const auto c2 =
          map({quad->p2.x + 2.0 / 3.0 * (quad->p1.x - quad->p2.x), quad->p2.y + 2.0 / 3.0 * (quad->p1.y - quad->p2.y)});
      const auto p = map(quad->p2);
      cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
      current = quad->p2;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      const auto p1 = map(curve->p1);
      const auto p2 = map(curve->p2);
      const auto p3 = map(curve->p3);
      cairo_curve_to(cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
      current = curve->p3;
    } else {
      cairo_close_path(cr);
      current = start;
    }
  }
}

// A clip path, in device space, as the current path of `cr`, whose matrix is the identity;
// false (and no path) when a point is not finite.
bool append_clip_path(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  if (!all_points_finite(path)) return false;
  append_elements(cr, path, [](pdf_interpret::Point p) { return p; });
  return true;
}

cairo_line_cap_t cairo_cap(pdf_interpret::LineCap cap) noexcept {
  switch (cap) {
    case pdf_interpret::LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case pdf_interpret::LineCap::ProjectingSquare: return CAIRO_LINE_CAP_SQUARE;
    case pdf_interpret::LineCap::Butt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairo_join(pdf_interpret::LineJoin join) noexcept {
  switch (join) {
    case pdf_interpret::LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case pdf_interpret::LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case pdf_interpret::LineJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_filter_t cairo_filter(SamplingQuality quality) noexcept {
  switch (quality) {
    case SamplingQuality::Medium: return CAIRO_FILTER_GOOD;
    case SamplingQuality::High: return CAIRO_FILTER_BEST;
    case SamplingQuality::Low: break;
  }
  return CAIRO_FILTER_NEAREST;
}

cairo_fill_rule_t cairo_rule(FillRule rule) noexcept {
  return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

using PixelBox = RenderContext::PixelBox;

// The pixels a device rectangle touches, widened by `margin`, within the target.
PixelBox pixel_box(double x0, double y0, double x1, double y1, int margin, int width, int height) noexcept {
  if (!(x0 <= x1 && y0 <= y1)) return {};
  const auto side = [](double v, int limit) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  return {side(std::floor(x0) - margin, width), side(std::floor(y0) - margin, height),
          side(std::ceil(x1) + margin, width), side(std::ceil(y1) + margin, height)};
}

PixelBox intersect(const PixelBox& a, const PixelBox& b) noexcept {
  PixelBox out{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return out.empty() ? PixelBox{} : out;
}

PixelBox unite(const PixelBox& a, const PixelBox& b) noexcept {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pixels a device-space clip rectangle leaves open when its sides lie on pixel edges
// (within Cairo's own 1/256 grid) or beyond the target, so that clipping to it is all or nothing
// per pixel. A page's own clip is such a rectangle even when the page's size at the scale is
// fractional: its far sides lie past the pixels the size was floored to.
std::optional<PixelBox> aligned_box(const Rect& rect, int width, int height) noexcept {
  // The side's pixel edge, or none when it cuts through a pixel of the target.
  const auto edge = [](double v, int limit) -> std::optional<int> {
    if (std::isnan(v)) return std::nullopt;
    if (v <= 0) return 0;
    if (v >= limit) return limit;
    const double nearest = std::round(v);
    if (std::abs(v - nearest) >= 1.0 / 512.0) return std::nullopt;
    return static_cast<int>(nearest);
  };
  const auto x0 = edge(std::min(rect.x0, rect.x1), width);
  const auto x1 = edge(std::max(rect.x0, rect.x1), width);
  const auto y0 = edge(std::min(rect.y0, rect.y1), height);
  const auto y1 = edge(std::max(rect.y0, rect.y1), height);
  if (!x0 || !x1 || !y0 || !y1) return std::nullopt;
  if (*x1 <= *x0 || *y1 <= *y0) return PixelBox{};
  return PixelBox{*x0, *y0, *x1, *y1};
}

// The pixels a device-space clip rectangle covers whole, the target's edges counting as
// covered beyond; none when a side is NaN.
std::optional<PixelBox> inner_box(const Rect& rect, int width, int height) noexcept {
  const double x0 = std::min(rect.x0, rect.x1);
  const double x1 = std::max(rect.x0, rect.x1);
  const double y0 = std::min(rect.y0, rect.y1);
  const double y1 = std::max(rect.y0, rect.y1);
  if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) return std::nullopt;
  const auto first = [](double v, int limit) { return static_cast<int>(std::clamp(std::ceil(v), 0.0, double(limit))); };
  const auto end = [](double v, int limit) { return static_cast<int>(std::clamp(std::floor(v), 0.0, double(limit))); };
  const PixelBox box{first(x0, width), first(y0, height), end(x1, width), end(y1, height)};
  return box.empty() ? PixelBox{} : box;
}

// The box of the points `for_each` hands to its visitor, mapped by `m` into device space; x0 > x1
// when there is none.
template <typename ForEachPoint>
Rect device_bounds(const Matrix& m, ForEachPoint&& for_each) {
  Rect bounds{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for_each([&](const pdf_interpret::Point& p) {
    const double x = m[0] * p.x + m[2] * p.y + m[4];
    const double y = m[1] * p.x + m[3] * p.y + m[5];
    bounds = {std::min(bounds.x0, x), std::min(bounds.y0, y), std::max(bounds.x1, x), std::max(bounds.y1, y)};
  });
  return bounds;
}

}  // namespace

cairo_operator_t cairo_operator_for(BlendMode mode) noexcept {
  static constexpr std::array<cairo_operator_t, 16> kOperators{
      CAIRO_OPERATOR_OVER,          CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
      CAIRO_OPERATOR_OVERLAY,       CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE,   CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,    CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
      CAIRO_OPERATOR_HSL_HUE,       CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
      CAIRO_OPERATOR_HSL_LUMINOSITY};
  const auto index = static_cast<std::size_t>(mode);
  return index < kOperators.size() ? kOperators[index] : CAIRO_OPERATOR_OVER;
}

bool usable_matrix(const Matrix& m) noexcept {
  for (const double v : m) {
    if (!std::isfinite(v)) return false;
  }
  cairo_matrix_t probe = to_cairo(m);
  return cairo_matrix_invert(&probe) == CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<RenderContext> RenderContext::create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_ARGB32, width, height);
  if (!surface) return nullptr;
  CairoPtr cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return std::unique_ptr<RenderContext>(new RenderContext(std::move(surface), std::move(cr), width, height));
}

std::unique_ptr<RenderContext> RenderContext::create(int width, int height, std::span<std::uint8_t> pixels) {
  const bool usable = width > 0 && height > 0 &&
                      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 &&
                      reinterpret_cast<std::uintptr_t>(pixels.data()) % alignof(std::uint32_t) == 0 &&
                      cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) == width * 4;
  if (!usable) return create(width, height);
  SurfacePtr surface(cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return create(width, height);
  CairoPtr cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto context = std::unique_ptr<RenderContext>(new RenderContext(std::move(surface), std::move(cr), width, height));
  context->canvas_starts_clear_ = false;
  return context;
}

SharedSurface share_surface(SurfacePtr surface) {
  return SharedSurface(surface.release(), CairoSurfaceDeleter{});
}

RenderContext::RenderContext(SurfacePtr surface, CairoPtr cr, int width, int height) noexcept
    : surface_(share_surface(std::move(surface))), cr_(std::move(cr)), width_(width), height_(height) {}

bool RenderContext::build_path(const Path& path, const Matrix& m) {
  cairo_t* cr = cr_.get();
  cairo_new_path(cr);
  if (!usable_matrix(m) || !all_points_finite(path)) return false;
  const cairo_matrix_t matrix = to_cairo(m);
  cairo_set_matrix(cr, &matrix);
  append_elements(cr, path, [](pdf_interpret::Point p) { return p; });
  return true;
}

bool RenderContext::build_device_path(const Path& path, const Matrix& m) {
  cairo_t* cr = cr_.get();
  cairo_new_path(cr);
  if (!usable_matrix(m) || !all_points_finite(path)) return false;
  // Mapped here in Cairo's own order of operations ((a x + c y) + e), the points reach Cairo as
  // the device coordinates it would compute itself, without a library call per point: a fill
  // needs the matrix for nothing else.
  cairo_identity_matrix(cr);
  append_elements(cr, path, [&m](pdf_interpret::Point p) { return pdf_interpret::transform_point(m, p); });
  return true;
}

void RenderContext::apply_source() {
  cairo_t* cr = cr_.get();
  if (const auto* color = std::get_if<pdf_interpret::RgbaColor>(&paint_)) {
    cairo_set_source_rgba(cr, (*color)[0], (*color)[1], (*color)[2], (*color)[3]);
    return;
  }
  const auto& image = std::get<ImagePaint>(paint_);
  // Cairo ties a source's matrix to the user space in force when it is set: set it in device
  // space, then go back to the draw's transform (the path is already built, a stroke's width
  // still needs it).
  const auto to_image = pdf_interpret::invert(image.to_device);
  if (!image.image || !to_image || !usable_matrix(*to_image)) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    return;
  }
  cairo_matrix_t current;
  cairo_get_matrix(cr, &current);
  cairo_identity_matrix(cr);
  PatternPtr pattern(cairo_pattern_create_for_surface(image.image.get()));
  const cairo_matrix_t matrix = to_cairo(*to_image);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_pattern_set_filter(pattern.get(), cairo_filter(image.quality));
  cairo_pattern_set_extend(pattern.get(), image.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern.get());
  cairo_set_matrix(cr, &current);
}

template <typename Draw>
void RenderContext::composite(Draw&& draw) {
  cairo_t* cr = cr_.get();
  if (!mask_) {
    cairo_set_operator(cr, cairo_operator_for(blend_mode_));
    draw(cr);
    return;
  }
  // The draw's own group is cut to what the draw can reach: a group as large as the clip cost a
  // page of pixels for every small shape drawn under a soft mask.
  cairo_save(cr);
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, draw_reach_.x0, draw_reach_.y0, draw_reach_.x1 - draw_reach_.x0, draw_reach_.y1 - draw_reach_.y0);
  cairo_clip(cr);
  cairo_set_matrix(cr, &user);
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  draw(cr);
  cairo_pop_group_to_source(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, cairo_operator_for(blend_mode_));
  cairo_mask_surface(cr, mask_->surface.get(), 0, 0);
  cairo_restore(cr);
}

bool RenderContext::fill_by_spans(const Path& path, const FlatOutline* flat, CoverageMasks* masks) {
  const auto* color = std::get_if<pdf_interpret::RgbaColor>(&paint_);
  if (!color || fill_rule_ != FillRule::NonZero || mask_ || blend_mode_ != BlendMode::Normal) return false;
  // Span positions are shorts.
  if (width_ > std::numeric_limits<short>::max() || height_ > std::numeric_limits<short>::max()) return false;
  PixelBox open{0, 0, width_, height_};
  // Inside a transparency group the fill lands in the innermost group's surface, which covers
  // that group's bounds alone; its opacity, blend mode and mask apply when it is put down.
  cairo_surface_t* surface = surface_.get();
  int origin_x = 0;
  int origin_y = 0;
  if (groups_ > 0) {
    surface = cairo_get_group_target(cr_.get());
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
      return false;
    double dx = 0;
    double dy = 0;
    cairo_surface_get_device_offset(surface, &dx, &dy);
    if (dx != std::round(dx) || dy != std::round(dy)) return false;
    origin_x = -static_cast<int>(dx);
    origin_y = -static_cast<int>(dy);
    open = intersect(open, PixelBox{origin_x, origin_y, origin_x + cairo_image_surface_get_width(surface),
                                    origin_y + cairo_image_surface_get_height(surface)});
  }
  // A page whose size at the scale is fractional is clipped by a rectangle cutting through its
  // last column and row of pixels: a fill that stays clear of them is drawn as if unclipped.
  // One such rectangle (a text line's clip, say) the fill keeps to by scaling its edge pixels;
  // under several, only fills inside all of them pass.
  bool inside_only = false;
  const Layer* cut_by = nullptr;
  std::size_t shaped = kNoLayer;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const Layer& layer = layers_[i];
    if (layer.kind != LayerKind::Clip) continue;
    if (layer.aligned_clip) {
      open = intersect(open, *layer.aligned_clip);
    } else if (layer.inner_clip) {
      inside_only = inside_only || cut_by != nullptr;
      if (cut_by == nullptr) cut_by = &layer;
    } else {
      shaped = i;
    }
  }
  // The innermost clip of any other shape brings the coverage of all of them.
  ClipCoverage* coverage = nullptr;
  if (shaped != kNoLayer) {
    coverage = shaped_clip_coverage(shaped);
    if (coverage == nullptr) return false;
    open = intersect(
        open, PixelBox{coverage->x0, coverage->y0, coverage->x0 + coverage->width, coverage->y0 + coverage->height});
  }
  std::optional<ClipEdges> edge_clip;
  if (cut_by != nullptr && inside_only) {
    for (const auto& layer : layers_)
      if (layer.kind == LayerKind::Clip && layer.inner_clip) open = intersect(open, *layer.inner_clip);
  } else if (cut_by != nullptr) {
    const ClipEdges& c = cut_by->clip_edges;
    const auto low = [](double v, int limit) { return int(std::clamp(std::floor(v), 0.0, double(limit))); };
    const auto high = [](double v, int limit) { return int(std::clamp(std::ceil(v), 0.0, double(limit))); };
    open = intersect(open, PixelBox{low(c.x0, width_), low(c.y0, height_), high(c.x1, width_), high(c.y1, height_)});
    edge_clip = c;
  }
  if (!usable_matrix(transform_)) return true;
  // The clip's rows this fill can reach are painted now, while Cairo can still take the fill
  // over; a band the reach missed is painted when the fill comes to it.
  if (coverage != nullptr) {
    const PixelBox rows = intersect(open, draw_reach_);
    if (!rows.empty() && !paint_clip_rows(*coverage, rows.y0, rows.y1)) {
      layers_[shaped].coverage.reset();
      layers_[shaped].coverage_refused = true;
      return false;
    }
  }
  cairo_surface_flush(surface);
  const SpanTarget target{cairo_image_surface_get_data(surface),
                          cairo_image_surface_get_stride(surface),
                          open.x0,
                          open.y0,
                          open.x1,
                          open.y1,
                          inside_only,
                          edge_clip,
                          origin_x,
                          origin_y,
                          coverage};
  if (!(flat ? span_fill(*flat, transform_, *color, target, masks) : span_fill(path, transform_, *color, target)))
    return false;
  if (!open.empty())
    cairo_surface_mark_dirty_rectangle(surface, open.x0, open.y0, open.x1 - open.x0, open.y1 - open.y0);
  return true;
}

ClipCoverage* RenderContext::shaped_clip_coverage(std::size_t index) {
  Layer& layer = layers_[index];
  if (layer.coverage || layer.coverage_refused) return layer.coverage.get();
  // Cairo works a clip out for the few fills under it no slower than painting its coverage
  // first would. Only the clip's edge pixels are kept, whatever the size of its box: a clip
  // with more than this many (a page of text as a clip, say) is left to Cairo.
  constexpr int kFillsBeforeCoverage = 3;
  constexpr std::size_t kMaxEdgeLevels = std::size_t{1} << 23;
  if (++layer.span_fills < kFillsBeforeCoverage) return nullptr;
  const PixelBox& box = layer.bounds;
  // Clipped in turn by each such clip from the outermost in, as the context's own clip was. The
  // outer layers stay while this one does, so the bands painted later see the same clips.
  layer.coverage = unpainted_clip_coverage(
      box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0,
      [this, index](cairo_t* cr) {
        for (std::size_t i = 0; i <= index; ++i) {
          const Layer& outer = layers_[i];
          if (outer.kind != LayerKind::Clip || outer.aligned_clip || outer.inner_clip) continue;
          if (!append_clip_path(cr, outer.clip_path)) cairo_rectangle(cr, 0, 0, 0, 0);
          cairo_set_fill_rule(cr, cairo_rule(outer.clip_rule));
          cairo_clip(cr);
        }
      },
      kMaxEdgeLevels);
  layer.coverage_refused = layer.coverage == nullptr;
  return layer.coverage.get();
}

std::optional<Rect> RenderContext::fill_bounds(const Path& path, const FlatOutline* flat) const {
  // A glyph's box is kept with its outline: four corners instead of every point.
  return flat && flat->box ? device_box_bounds(*flat->box) : device_path_bounds(path);
}

void RenderContext::fill_path(const Path& path, const FlatOutline* flat, CoverageMasks* masks) {
  const std::optional<Rect> bounds = fill_bounds(path, flat);
  if (!begin_draw([&] { return reach(bounds, 1.0); })) return;
  if (bounds && beyond_safe_range(*bounds)) {
    if (const auto near = near_part(path, 2.0, false)) fill_drawn(*near, nullptr);
    return;
  }
  fill_drawn(path, flat, masks);
}

void RenderContext::fill_drawn(const Path& path, const FlatOutline* flat, CoverageMasks* masks) {
  if (fill_by_spans(path, flat, masks)) return;
  composite([&](cairo_t* cr) {
    if (!build_device_path(path, transform_)) return;
    apply_source();
    cairo_set_fill_rule(cr, cairo_rule(fill_rule_));
    cairo_fill(cr);
  });
}

void RenderContext::stroke_path(const Path& path) {
  // The farthest a stroke reaches beyond its path: half the width, times the miter limit for a
  // miter join (1.5 covers square caps and round or bevel joins).
  const double spread =
      0.5 * stroke_.width * (stroke_.join == pdf_interpret::LineJoin::Miter ? std::max(stroke_.miter_limit, 1.5) : 1.5);
  const double scale = device_scale();
  const std::optional<Rect> bounds = device_path_bounds(path);
  if (!begin_draw([&] { return reach(bounds, spread * scale + 1.0); })) return;
  // A dashed stroke is left whole: its dashes would slip at the cuts.
  if (stroke_.dashes.empty() && bounds && beyond_safe_range(*bounds)) {
    // As far beyond the clip as the stroke reaches, so that the ends made by the cuts stay out
    // of sight.
    if (const auto near = near_part(path, std::min(spread * scale + 2.0, kSafeDeviceCoordinate / 4), true)) {
      stroke_drawn(*near);
    }
    return;
  }
  stroke_drawn(path);
}

std::optional<RenderContext::PixelBox> RenderContext::begin_banded_fill(const Path& path, const FlatOutline* flat) {
  // Cairo composites the first draw onto a surface it knows to be clear (a group's, or a canvas
  // it allocated) as a copy, with other roundings where the draw is partly covered or
  // translucent than the later draws onto it: the first band would take the place of the whole.
  if (groups_ > 0 || canvas_starts_clear_) return std::nullopt;
  const std::optional<Rect> bounds = fill_bounds(path, flat);
  if (bounds && beyond_safe_range(*bounds)) return std::nullopt;
  // Begun with the reach of the fill itself, as the fill made at once would be; the bands then
  // fall inside it.
  if (!begin_draw([&] { return reach(bounds, 1.0); })) return PixelBox{};
  return draw_reach_;
}

void RenderContext::stroke_drawn(const Path& path) {
  composite([&](cairo_t* cr) {
    if (!build_path(path, transform_)) return;
    apply_source();
    cairo_set_line_width(cr, stroke_.width);
    cairo_set_miter_limit(cr, stroke_.miter_limit);
    cairo_set_line_cap(cr, cairo_cap(stroke_.cap));
    cairo_set_line_join(cr, cairo_join(stroke_.join));
    cairo_set_dash(cr, stroke_.dashes.data(), static_cast<int>(stroke_.dashes.size()), stroke_.dash_offset);
    cairo_stroke(cr);
  });
}

std::optional<Path> RenderContext::near_part(const Path& path, double margin, bool stroke) const {
  const auto back = pdf_interpret::invert(transform_);
  if (!back) return std::nullopt;
  const PixelBox clip = clip_box();
  const Rect window{clip.x0 - margin, clip.y0 - margin, clip.x1 + margin, clip.y1 + margin};
  Path cut = stroke ? clip_far_stroke(path, transform_, window) : clip_far_fill(path, transform_, window);
  // Back in user space, where the paint and the stroke's pen are.
  pdf_interpret::transform_path(cut, *back);
  return cut;
}

void RenderContext::fill_rect(const Rect& rect) {
  Path path;
  pdf_interpret::append_rect_path(path, rect);
  fill_path(path);
}

void RenderContext::fill_image_rect(cairo_surface_t* image, SamplingQuality quality) {
  if (!begin_draw([&] { return image_reach(image); })) return;
  composite([&](cairo_t* cr) {
    if (!usable_matrix(transform_)) return;
    const cairo_matrix_t matrix = to_cairo(transform_);
    cairo_set_matrix(cr, &matrix);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), cairo_filter(quality));
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_fill(cr);
  });
}

void RenderContext::draw_stencil(cairo_surface_t* stencil, SamplingQuality quality) {
  if (!begin_draw([&] { return image_reach(stencil); })) return;
  composite([&](cairo_t* cr) {
    if (!usable_matrix(transform_)) return;
    const cairo_matrix_t matrix = to_cairo(transform_);
    cairo_set_matrix(cr, &matrix);
    apply_source();
    PatternPtr pattern(cairo_pattern_create_for_surface(stencil));
    cairo_pattern_set_filter(pattern.get(), cairo_filter(quality));
    cairo_mask(cr, pattern.get());
  });
}

bool RenderContext::clips_whole_pixels_around(const Matrix& grid_to_device, double width, double height) const {
  if (groups_ > 0) return false;
  const PixelBox reach = grid_reach(grid_to_device, width, height);
  return std::ranges::all_of(layers_, [&](const Layer& layer) {
    return layer.kind != LayerKind::Clip || layer.aligned_clip ||
           (layer.inner_clip && layer.inner_clip->contains(reach));
  });
}

bool RenderContext::draws_on_canvas_alone(const PixelMapping& mapping) const noexcept {
  if (groups_ > 0 || mask_ || blend_mode_ != BlendMode::Normal) return false;
  const PixelBox box{mapping.x0, mapping.y0, mapping.x1, mapping.y1};
  return std::ranges::all_of(layers_, [&](const Layer& layer) {
    return layer.kind != LayerKind::Clip || layer.aligned_clip || (layer.inner_clip && layer.inner_clip->contains(box));
  });
}

std::optional<ExactTarget> RenderContext::begin_exact_draw(const PixelMapping& mapping, const SampleGrid& grid) {
  PixelBox open{0, 0, width_, height_};
  for (const Layer& layer : layers_) {
    if (layer.kind == LayerKind::Clip && layer.aligned_clip) open = intersect(open, *layer.aligned_clip);
  }
  // The drawn area and any layer bookkeeping follow as for the draw through Cairo.
  if (!begin_draw([&] { return grid_reach(transform_, grid.width, grid.height); })) return std::nullopt;
  open = intersect(open, PixelBox{mapping.x0, mapping.y0, mapping.x1, mapping.y1});
  cairo_surface_t* surface = surface_.get();
  cairo_surface_flush(surface);
  return ExactTarget{cairo_image_surface_get_data(surface),
                     cairo_image_surface_get_stride(surface),
                     open.x0,
                     open.y0,
                     open.x1,
                     open.y1};
}

void RenderContext::end_exact_draw(const ExactTarget& target) {
  if (target.x0 < target.x1 && target.y0 < target.y1) {
    cairo_surface_mark_dirty_rectangle(surface_.get(), target.x0, target.y0, target.x1 - target.x0,
                                       target.y1 - target.y0);
  }
}

bool RenderContext::draw_image_exact(const SampleGrid& grid, SamplingQuality quality) {
  const auto mapping = exact_pixel_mapping(transform_, grid.width, grid.height, quality != SamplingQuality::High);
  if (!mapping || (grid.channels != 1 && grid.channels != 3) || !draws_on_canvas_alone(*mapping)) return false;
  const auto target = begin_exact_draw(*mapping, grid);
  if (!target) return true;
  copy_opaque_samples(*mapping, grid, *target);
  end_exact_draw(*target);
  return true;
}

bool RenderContext::draw_stencil_exact(const SampleGrid& coverage, SamplingQuality quality) {
  const auto* color = std::get_if<pdf_interpret::RgbaColor>(&paint_);
  const auto mapping =
      exact_pixel_mapping(transform_, coverage.width, coverage.height, quality != SamplingQuality::High);
  if (!color || !mapping || coverage.channels != 1 || !draws_on_canvas_alone(*mapping)) return false;
  const auto target = begin_exact_draw(*mapping, coverage);
  if (!target) return true;
  composite_through_coverage(*mapping, coverage, premultiplied_word(*color), *target);
  end_exact_draw(*target);
  return true;
}

SharedRasterMask RenderContext::stage_mask(cairo_surface_t* coverage, bool smooth) const {
  if (!usable_matrix(transform_)) return nullptr;
  SurfacePtr staging = make_image_surface(CAIRO_FORMAT_A8, width_, height_);
  if (!staging) return nullptr;
  CairoPtr cr(cairo_create(staging.get()));
  const cairo_matrix_t matrix = to_cairo(transform_);
  cairo_set_matrix(cr.get(), &matrix);
  cairo_set_source_surface(cr.get(), coverage, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr.get(), 0, 0, cairo_image_surface_get_width(coverage), cairo_image_surface_get_height(coverage));
  cairo_fill(cr.get());
  cr.reset();
  cairo_surface_flush(staging.get());
  auto mask = std::make_shared<RasterMask>();
  mask->surface = std::move(staging);
  mask->width = width_;
  mask->height = height_;
  return mask;
}

void RenderContext::apply_clip(const Path& path, FillRule rule) {
  cairo_t* cr = cr_.get();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // An unusable clip path clips everything away, as an empty path would.
  if (!append_clip_path(cr, path)) cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_set_fill_rule(cr, cairo_rule(rule));
  cairo_clip(cr);
}

void RenderContext::push_clip(const Path& path, FillRule rule) {
  // Clip paths come in device space; one past the rasterisers' range is cut to the target first.
  // (One with a point that is not finite clips everything away as it is.)
  if (all_points_finite(path) &&
      beyond_safe_range(
          device_bounds(pdf_interpret::kIdentityMatrix, [&](const auto& visit) { for_each_point(path, visit); }))) {
    push_clip_within(clip_far_fill(path, pdf_interpret::kIdentityMatrix, Rect{-2.0, -2.0, width_ + 2.0, height_ + 2.0}),
                     rule);
    return;
  }
  push_clip_within(path, rule);
}

void RenderContext::push_clip_within(const Path& path, FillRule rule) {
  Layer layer;
  layer.kind = LayerKind::Clip;
  layer.bounds = intersect(clip_box(), all_points_finite(path) ? path_box(path) : PixelBox{});
  if (const auto rect = pdf_interpret::path_to_rect(path)) {
    layer.aligned_clip = aligned_box(*rect, width_, height_);
    if (!layer.aligned_clip) {
      layer.inner_clip = inner_box(*rect, width_, height_);
      layer.clip_edges = {std::min(rect->x0, rect->x1), std::min(rect->y0, rect->y1), std::max(rect->x0, rect->x1),
                          std::max(rect->y0, rect->y1)};
    }
  }
  // Inside a group the clip may have to be applied again when the group's surface is made; one
  // of any other shape than a rectangle may have its coverage painted.
  if (groups_ > 0 || (!layer.aligned_clip && !layer.inner_clip)) {
    layer.clip_path = path;
    layer.clip_rule = rule;
  }
  layers_.push_back(std::move(layer));
  apply_clip(path, rule);
}

void RenderContext::pop_clip() {
  if (layers_.empty() || layers_.back().kind != LayerKind::Clip) return;
  layers_.pop_back();
  cairo_restore(cr_.get());
}

void RenderContext::pop_all_layers() {
  while (!layers_.empty()) {
    if (layers_.back().kind == LayerKind::Clip) {
      pop_clip();
    } else {
      pop_layer();
    }
  }
}

SharedSurface RenderContext::finished_surface() {
  if (!layers_.empty()) return nullptr;
  cairo_surface_flush(surface_.get());
  return surface_;
}

void RenderContext::push_layer(float opacity, BlendMode mode, SharedRasterMask mask) {
  // An opaque, normal, unmasked layer over a canvas with nothing on it composites to exactly
  // what was drawn into it, so it needs no surface of its own.
  if (!drawn_ && groups_ == 0 && opacity == 1.0F && mode == BlendMode::Normal && !mask) {
    Layer direct;
    direct.kind = LayerKind::Direct;
    layers_.push_back(std::move(direct));
    return;
  }
  Layer group;
  group.kind = LayerKind::Group;
  group.opacity = opacity;
  group.mode = mode;
  group.mask = std::move(mask);
  layers_.push_back(std::move(group));
  ++groups_;
}

void RenderContext::push_canvas_view_layer() {
  Layer view;
  view.kind = LayerKind::CanvasView;
  layers_.push_back(std::move(view));
}

namespace {

// Saves the context's state and clips it to the device-space box, for a layer opened over it.
void save_clipped_to(cairo_t* cr, const RenderContext::PixelBox& bounds) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
  cairo_clip(cr);
}

}  // namespace

void RenderContext::open_canvas_view(Layer& layer, const PixelBox& bounds) {
  layer.opened = true;
  // The group's surface would cover the clip's extents once the reach is clipped to as well.
  cairo_t* canvas_cr = cr_.get();
  save_clipped_to(canvas_cr, bounds);
  double ex0 = 0;
  double ey0 = 0;
  double ex1 = 0;
  double ey1 = 0;
  cairo_clip_extents(canvas_cr, &ex0, &ey0, &ex1, &ey1);
  cairo_restore(canvas_cr);
  const auto side = [](double v, int limit) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  const PixelBox extents{side(std::floor(ex0), width_), side(std::floor(ey0), height_), side(std::ceil(ex1), width_),
                         side(std::ceil(ey1), height_)};
  layer.bounds = extents;
  if (extents.empty()) return;
  cairo_surface_t* canvas = surface_.get();
  cairo_surface_flush(canvas);
  const int stride = cairo_image_surface_get_stride(canvas);
  unsigned char* origin = cairo_image_surface_get_data(canvas) + std::ptrdiff_t{extents.y0} * stride + extents.x0 * 4;
  SurfacePtr view(cairo_image_surface_create_for_data(origin, CAIRO_FORMAT_ARGB32, extents.x1 - extents.x0,
                                                      extents.y1 - extents.y0, stride));
  if (cairo_surface_status(view.get()) != CAIRO_STATUS_SUCCESS) return;
  // Placed and clipped as the group's surface would be: at the extents' corner, under the same
  // clips and the reach itself.
  cairo_surface_set_device_offset(view.get(), -extents.x0, -extents.y0);
  CairoPtr cr(cairo_create(view.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return;
  for (const Layer& clip : layers_) {
    if (clip.kind != LayerKind::Clip) continue;
    cairo_new_path(cr.get());
    if (clip.aligned_clip) {
      const PixelBox& b = *clip.aligned_clip;
      cairo_rectangle(cr.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    } else if (clip.inner_clip) {
      const ClipEdges& e = clip.clip_edges;
      cairo_rectangle(cr.get(), e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0);
    } else if (!append_clip_path(cr.get(), clip.clip_path)) {
      cairo_rectangle(cr.get(), 0, 0, 0, 0);
    }
    cairo_set_fill_rule(cr.get(), cairo_rule(clip.clip_rule));
    cairo_clip(cr.get());
  }
  cairo_new_path(cr.get());
  cairo_rectangle(cr.get(), bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
  cairo_clip(cr.get());
  layer.view_surface = std::move(view);
  layer.canvas_cr = std::exchange(cr_, std::move(cr));
}

void RenderContext::close_canvas_view(Layer& layer) {
  if (!layer.canvas_cr) return;
  cr_ = std::move(layer.canvas_cr);
  cairo_surface_flush(layer.view_surface.get());
  layer.view_surface.reset();
  const PixelBox& b = layer.bounds;
  cairo_surface_mark_dirty_rectangle(surface_.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

void RenderContext::pop_layer() {
  if (layers_.empty() || layers_.back().kind == LayerKind::Clip) return;
  Layer layer = std::move(layers_.back());
  layers_.pop_back();
  if (layer.kind == LayerKind::Direct) return;
  if (layer.kind == LayerKind::CanvasView) {
    close_canvas_view(layer);
    return;
  }
  --groups_;
  // Nothing was drawn into it: compositing it would change no pixel.
  if (!layer.opened) return;
  PatternPtr group = close_cairo_group();
  if (!begin_draw([&] { return layer.bounds; })) return;
  cairo_t* cr = cr_.get();
  // The group surface carries its device offset: with identity matrices it lands pixel for pixel
  // where it was drawn, whatever transform the last draw left set.
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_pattern_set_matrix(group.get(), &identity);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source(cr, group.get());
  cairo_set_operator(cr, cairo_operator_for(layer.mode));
  const float opacity = std::isfinite(layer.opacity) ? std::clamp(layer.opacity, 0.0F, 1.0F) : 0.0F;
  if (layer.mask) {
    const SharedRasterMask mask = opacity < 1.0F ? scaled_mask(*layer.mask, opacity) : layer.mask;
    if (mask) cairo_mask_surface(cr, mask->surface.get(), 0, 0);
  } else {
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

void RenderContext::paint_under(const pdf_interpret::RgbaColor& color) {
  cairo_t* cr = cr_.get();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, color[0], color[1], color[2], color[3]);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
  drawn_ = true;
  drawn_area_ = {0, 0, width_, height_};
}

template <typename Reach>
bool RenderContext::begin_draw(Reach&& reach) {
  const std::size_t group = innermost_group();
  drawn_ = true;
  const PixelBox clip = clip_box();
  const PixelBox within = intersect(reach(), clip);
  // Nothing of it can land inside the clip. Drawing it anyway would let coordinates beyond the
  // rasterisers' fixed-point range wrap around onto the page.
  if (within.empty()) return false;
  draw_reach_ = within;
  if (!layers_.empty() && layers_.back().kind == LayerKind::CanvasView && !layers_.back().opened) {
    open_canvas_view(layers_.back(), within);
  }
  if (group == kNoLayer) {
    if (tracking_drawn_) drawn_area_ = unite(drawn_area_, within);
    return true;
  }
  Layer& layer = layers_[group];
  if (!layer.opened) {
    open_pending_groups(within);
  } else if (!layer.bounds.contains(within)) {
    // A layer that keeps growing is made as large as the clip at once, so that a long run of
    // scattered draws does not copy it over and over.
    const PixelBox grown = unite(layer.bounds, layer.growths < 2 ? within : clip);
    grow_group(group, grown);
  }
  return true;
}

// Kept by the context rather than asked of Cairo, whose clip also holds the rectangles that
// bound the layers' surfaces.
RenderContext::PixelBox RenderContext::clip_box() const {
  for (std::size_t i = layers_.size(); i-- > 0;) {
    if (layers_[i].kind == LayerKind::Clip) return layers_[i].bounds;
  }
  return {0, 0, width_, height_};
}

RenderContext::PixelBox RenderContext::path_box(const Path& path) const {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = x0;
  double x1 = -x0;
  double y1 = -x0;
  for_each_point(path, [&](const pdf_interpret::Point& p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  });
  return pixel_box(x0, y0, x1, y1, 1, width_, height_);
}

std::size_t RenderContext::innermost_group() const noexcept {
  if (groups_ == 0) return kNoLayer;
  for (std::size_t i = layers_.size(); i-- > 0;) {
    if (layers_[i].kind == LayerKind::Group) return i;
  }
  return kNoLayer;
}

void RenderContext::unwind_clips_above(std::size_t index) {
  for (std::size_t i = layers_.size(); i-- > index + 1;) {
    if (layers_[i].kind == LayerKind::Clip) cairo_restore(cr_.get());
  }
}

void RenderContext::rewind_clips_above(std::size_t index) {
  for (std::size_t i = index + 1; i < layers_.size(); ++i) {
    if (layers_[i].kind == LayerKind::Clip) apply_clip(layers_[i].clip_path, layers_[i].clip_rule);
  }
}

// A pixel-aligned rectangular clip changes no pixel inside it, and Cairo sizes the group's
// surface to the clip.
void RenderContext::open_cairo_group(const PixelBox& bounds) {
  cairo_t* cr = cr_.get();
  save_clipped_to(cr, bounds);
  cairo_push_group(cr);
}

PatternPtr RenderContext::close_cairo_group() {
  cairo_t* cr = cr_.get();
  PatternPtr group(cairo_pop_group(cr));
  cairo_restore(cr);
  return group;
}

void RenderContext::open_pending_groups(const PixelBox& bounds) {
  std::size_t first = kNoLayer;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].kind == LayerKind::Group && !layers_[i].opened) {
      first = i;
      break;
    }
  }
  if (first == kNoLayer) return;
  // The clips pushed since the first unopened group belong inside it: take them off, open the
  // groups in order and apply the clips again between them.
  unwind_clips_above(first);
  for (std::size_t i = first; i < layers_.size(); ++i) {
    Layer& layer = layers_[i];
    if (layer.kind == LayerKind::Group) {
      open_cairo_group(bounds);
      layer.opened = true;
      layer.bounds = bounds;
    } else if (layer.kind == LayerKind::Clip) {
      apply_clip(layer.clip_path, layer.clip_rule);
    }
  }
}

void RenderContext::grow_group(std::size_t index, const PixelBox& bounds) {
  unwind_clips_above(index);
  PatternPtr old = close_cairo_group();
  open_cairo_group(bounds);
  // Copied through a context of its own, which has no clip: the pixels move unchanged.
  CairoPtr copy(cairo_create(cairo_get_group_target(cr_.get())));
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_pattern_set_matrix(old.get(), &identity);
  cairo_set_source(copy.get(), old.get());
  cairo_set_operator(copy.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(copy.get());
  copy.reset();
  Layer& layer = layers_[index];
  layer.bounds = bounds;
  ++layer.growths;
  rewind_clips_above(index);
}

std::optional<Rect> RenderContext::device_path_bounds(const Path& path) const {
  if (!usable_matrix(transform_) || !all_points_finite(path)) return std::nullopt;
  return device_bounds(transform_, [&](const auto& visit) { for_each_point(path, visit); });
}

Rect RenderContext::device_box_bounds(const Rect& box) const {
  // No test of the matrix here, which costs more than the rest: a singular one maps the box onto
  // a line, whose reach is then drawn as nothing, and one with a NaN reaches nowhere.
  return device_bounds(transform_, [&](const auto& visit) {
    visit(pdf_interpret::Point{box.x0, box.y0});
    visit(pdf_interpret::Point{box.x1, box.y0});
    visit(pdf_interpret::Point{box.x0, box.y1});
    visit(pdf_interpret::Point{box.x1, box.y1});
  });
}

double RenderContext::device_scale() const {
  // The matrix's Frobenius norm bounds how far a distance in user space reaches in the device.
  const Matrix& m = transform_;
  return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
}

RenderContext::PixelBox RenderContext::reach(const std::optional<Rect>& bounds, double pad) const {
  if (!bounds || bounds->x0 > bounds->x1) return {};
  const Rect& b = *bounds;
  // Overflowing coordinates or a stroke of no usable width: assume it may reach anywhere.
  if (!std::isfinite(pad) || std::isnan(b.x0 + b.x1 + b.y0 + b.y1)) return {0, 0, width_, height_};
  return pixel_box(b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad, 1, width_, height_);
}

RenderContext::PixelBox RenderContext::image_reach(cairo_surface_t* image) const {
  return grid_reach(transform_, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
}

RenderContext::PixelBox RenderContext::grid_reach(const Matrix& m, double w, double h) const {
  // Three source pixels around the image cover the widest filter kernel Cairo blends in at the
  // edges of a stencil.
  if (!usable_matrix(m) || !std::isfinite(w) || !std::isfinite(h)) return {};
  Path outline;
  pdf_interpret::append_rect_path(outline, Rect{-3, -3, w + 3, h + 3});
  return reach(device_bounds(m, [&](const auto& visit) { for_each_point(outline, visit); }), 1.0);
}

std::vector<std::optional<RenderContext::PixelBox>> RenderContext::layer_areas() const {
  std::vector<std::optional<PixelBox>> areas;
  for (const auto& layer : layers_) {
    if (layer.kind == LayerKind::Direct) areas.emplace_back(std::nullopt);
    if (layer.kind == LayerKind::Group) areas.emplace_back(layer.opened ? layer.bounds : PixelBox{});
  }
  return areas;
}

bool RenderContext::render(std::span<std::uint8_t> rgba) const {
  return convert_pixels(rgba, std::nullopt);
}

bool RenderContext::render_over(std::span<std::uint8_t> rgba, const pdf_interpret::RgbaColor& background) const {
  return convert_pixels(rgba, premultiplied_word(background));
}

bool RenderContext::convert_pixels(std::span<std::uint8_t> rgba, std::optional<std::uint32_t> background) const {
  if (!layers_.empty()) return false;
  const auto width = static_cast<std::size_t>(width_);
  const auto height = static_cast<std::size_t>(height_);
  if (rgba.size() != width * height * 4) return false;
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get()));
  // The background under one Cairo word: blank pixels take it whole, opaque ones keep theirs.
  const auto under = [&background](std::uint32_t word) {
    if (!background) return word;
    const std::uint32_t alpha = word >> 24;
    if (alpha == 0) return *background;
    return alpha == 255 ? word : over(word, *background);
  };
  for (std::size_t y = 0; y < height; ++y) {
    // The same bytes when the context draws into the caller's buffer: each word is read
    // before it is overwritten.
    const unsigned char* row = data + y * stride;
    std::uint8_t* out = rgba.data() + y * width * 4;
    std::size_t x = 0;
#if defined(__SSE2__)
    // Eight pixels a step in two registers: most runs of a page are all blank (they take the
    // background) or all opaque (they keep their colour); the others are composited over the
    // background four at a time. Then the swap of the red and
    // blue bytes (R, G, B, A in memory order from Cairo's word), the same for every pixel.
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i alpha_green = _mm_set1_epi32(static_cast<int>(0xFF00FF00U));
    const auto swap = [&](__m128i v) {
      const __m128i red = _mm_and_si128(_mm_srli_epi32(v, 16), low_byte);
      const __m128i blue = _mm_slli_epi32(_mm_and_si128(v, low_byte), 16);
      return _mm_or_si128(_mm_and_si128(v, alpha_green), _mm_or_si128(red, blue));
    };
    const __m128i under_blank = _mm_set1_epi32(static_cast<int>(background.value_or(0)));
    const __m128i blank_out = swap(under_blank);
    const __m128i wide_under = _mm_unpacklo_epi8(under_blank, _mm_setzero_si128());
    const auto mixed = [&](__m128i v) {
      const __m128i alpha = _mm_srli_epi32(v, 24);
      const __m128i blank = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
      // Each word over the background (an opaque one comes out as it was), the blank ones
      // replaced by it whole.
      const __m128i zero = _mm_setzero_si128();
      const __m128i composited = _mm_packus_epi16(sse2::over_wide(_mm_unpacklo_epi8(v, zero), wide_under),
                                                  sse2::over_wide(_mm_unpackhi_epi8(v, zero), wide_under));
      return swap(_mm_or_si128(_mm_andnot_si128(blank, composited), _mm_and_si128(blank, under_blank)));
    };
    // Eight pixels in two registers to their output.
    const auto convert_eight = [&](__m128i v0, __m128i v1, std::uint8_t* to) {
      if (background) {
        const __m128i any = _mm_srli_epi32(_mm_or_si128(v0, v1), 24);
        const __m128i all = _mm_srli_epi32(_mm_and_si128(v0, v1), 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF) {
          v0 = v1 = blank_out;
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, low_byte)) == 0xFFFF) {
          v0 = swap(v0);
          v1 = swap(v1);
        } else {
          v0 = mixed(v0);
          v1 = mixed(v1);
        }
      } else {
        v0 = swap(v0);
        v1 = swap(v1);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), v1);
    };
    const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at * 4)); };
    // Sixteen at a time first: the blank stretches between lines and around a page's text
    // are the most common run, and take the background in one test.
    for (; background && x + 16 <= width; x += 16) {
      const __m128i v0 = load(x);
      const __m128i v1 = load(x + 4);
      const __m128i v2 = load(x + 8);
      const __m128i v3 = load(x + 12);
      const __m128i any = _mm_srli_epi32(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3)), 24);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF) {
        for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4 + i * 16), blank_out);
        continue;
      }
      convert_eight(v0, v1, out + x * 4);
      convert_eight(v2, v3, out + x * 4 + 32);
    }
    for (; x + 8 <= width; x += 8) convert_eight(load(x), load(x + 4), out + x * 4);
#else
    if constexpr (std::endian::native == std::endian::little) {
      // Eight pixels a step: most runs of a page are all blank or all opaque, and the swap of
      // the red and blue bytes (R, G, B, A in memory order from Cairo's word) is the same for
      // every pixel.
      constexpr std::size_t kRun = 8;
      for (; x + kRun <= width; x += kRun) {
        std::array<std::uint32_t, kRun> words{};
        std::memcpy(words.data(), row + x * 4, sizeof words);
        if (background) {
          std::uint32_t any = 0;
          std::uint32_t all = 0xFFFFFFFFU;
          for (const std::uint32_t w : words) any |= w, all &= w;
          if (any >> 24 == 0) {
            words.fill(*background);
          } else if (all >> 24 != 255) {
            for (std::uint32_t& w : words) w = under(w);
          }
        }
        for (std::uint32_t& w : words) w = (w & 0xFF00FF00U) | ((w >> 16) & 0xFFU) | ((w & 0xFFU) << 16);
        std::memcpy(out + x * 4, words.data(), sizeof words);
      }
    }
#endif
    for (; x < width; ++x) {
      // One word store per pixel: the same swap on a little-endian machine, the word rotated
      // by one byte on a big-endian one.
      std::uint32_t argb = 0;
      std::memcpy(&argb, row + x * 4, sizeof argb);
      argb = under(argb);
      std::uint32_t word = 0;
      if constexpr (std::endian::native == std::endian::little) {
        word = (argb & 0xFF00FF00U) | ((argb >> 16) & 0xFFU) | ((argb & 0xFFU) << 16);
      } else {
        word = (argb << 8) | (argb >> 24);
      }
      std::memcpy(out + x * 4, &word, sizeof word);
    }
  }
  return true;
}

}  // namespace quirelet::pdf_raster
