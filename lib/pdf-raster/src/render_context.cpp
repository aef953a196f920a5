#include "render_context.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <variant>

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

// Cairo has no quadratic segment: a cubic with the control points at two thirds.
void append_elements(cairo_t* cr, const Path& path) {
  pdf_interpret::Point current;
  pdf_interpret::Point start;
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      cairo_move_to(cr, move->p.x, move->p.y);
      current = start = move->p;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      cairo_line_to(cr, line->p.x, line->p.y);
      current = line->p;
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      const double c1x = current.x + 2.0 / 3.0 * (quad->p1.x - current.x);
      const double c1y = current.y + 2.0 / 3.0 * (quad->p1.y - current.y);
      const double c2x = quad->p2.x + 2.0 / 3.0 * (quad->p1.x - quad->p2.x);
      const double c2y = quad->p2.y + 2.0 / 3.0 * (quad->p1.y - quad->p2.y);
      cairo_curve_to(cr, c1x, c1y, c2x, c2y, quad->p2.x, quad->p2.y);
      current = quad->p2;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      cairo_curve_to(cr, curve->p1.x, curve->p1.y, curve->p2.x, curve->p2.y, curve->p3.x, curve->p3.y);
      current = curve->p3;
    } else {
      cairo_close_path(cr);
      current = start;
    }
  }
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
  append_elements(cr, path);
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
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  draw(cr);
  cairo_pop_group_to_source(cr);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, cairo_operator_for(blend_mode_));
  cairo_mask_surface(cr, mask_->surface.get(), 0, 0);
  cairo_restore(cr);
}

void RenderContext::fill_path(const Path& path) {
  composite([&](cairo_t* cr) {
    if (!build_path(path, transform_)) return;
    apply_source();
    cairo_set_fill_rule(cr, cairo_rule(fill_rule_));
    cairo_fill(cr);
  });
}

void RenderContext::stroke_path(const Path& path) {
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

void RenderContext::fill_rect(const Rect& rect) {
  Path path;
  pdf_interpret::append_rect_path(path, rect);
  fill_path(path);
}

void RenderContext::draw_image(cairo_surface_t* image, SamplingQuality quality) {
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

void RenderContext::push_clip(const Path& path, FillRule rule) {
  cairo_t* cr = cr_.get();
  cairo_save(cr);
  layers_.push_back(Layer{LayerKind::Clip, 1.0F, BlendMode::Normal, nullptr});
  if (!build_path(path, pdf_interpret::kIdentityMatrix)) {
    // An unusable clip path clips everything away, as an empty path would.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
  }
  cairo_set_fill_rule(cr, cairo_rule(rule));
  cairo_clip(cr);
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
  layers_.push_back(Layer{LayerKind::Group, opacity, mode, std::move(mask)});
  cairo_push_group(cr_.get());
}

void RenderContext::pop_layer() {
  if (layers_.empty() || layers_.back().kind != LayerKind::Group) return;
  const Layer layer = std::move(layers_.back());
  layers_.pop_back();
  cairo_t* cr = cr_.get();
  PatternPtr group(cairo_pop_group(cr));
  // Cairo gives the group pattern the user matrix of the moment the group was pushed (the last
  // draw's transform); the group is laid back in device space, pixel for pixel.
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

bool RenderContext::render(std::span<std::uint8_t> rgba) const {
  if (!layers_.empty()) return false;
  const auto width = static_cast<std::size_t>(width_);
  const auto height = static_cast<std::size_t>(height_);
  if (rgba.size() != width * height * 4) return false;
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get()));
  for (std::size_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    std::uint8_t* out = rgba.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x) {
      // One word store per pixel: R, G, B, A in memory order is Cairo's word with its red and
      // blue bytes swapped on a little-endian machine, rotated by one byte on a big-endian one.
      const std::uint32_t argb = row[x];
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
