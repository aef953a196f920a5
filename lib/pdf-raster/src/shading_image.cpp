// Shading paints: the shading sampled at every device pixel centre of the drawn box into an
// image that the render context lays one pixel per device pixel.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pattern_paint.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Point;
using pdf_interpret::RgbaColor;

std::uint8_t to_byte(float v) noexcept {
  if (std::isnan(v)) return 0;
  return static_cast<std::uint8_t>(std::trunc(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F)));
}

// The device box the draw can touch: the path's box (grown by the stroke for a stroke) cut to
// the target, its far corner raised to the near one where it fell below.
Rect drawn_box(const RenderContext& context, const Path& path, bool stroke) {
  Path device_path = path;
  pdf_interpret::transform_path(device_path, context.transform());
  Rect box = pdf_interpret::path_bounds(device_path);
  if (stroke) {
    const Matrix& t = context.transform();
    const double scale = std::max(std::hypot(t[0], t[1]), std::hypot(t[2], t[3]));
    const double grow = context.stroke_width() * scale;
    if (std::isfinite(grow)) box = {box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow};
  }
  const auto clamp = [](double v, double hi) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, hi); };
  const double w = context.width();
  const double h = context.height();
  const double x0 = clamp(box.x0, w);
  const double y0 = clamp(box.y0, h);
  return {x0, y0, std::max(clamp(box.x1, w), x0), std::max(clamp(box.y1, h), y0)};
}

// One premultiplied pixel of a sample, in Cairo's native ARGB32 layout; transparent for a
// point without colour.
std::uint32_t shaded_pixel(const pdf_interpret::EncodedShading& shading, Point point) {
  const auto sample = pdf_interpret::sample_shading(shading, point, shading.background, *shading.color_space);
  if (!sample) return 0;
  const float alpha = (*sample)[3] * shading.alpha;
  const RgbaColor color = pdf_interpret::apply_transfer_functions(*sample, shading.transfer);
  const auto channel = [&](float c) { return std::uint32_t{to_byte(c * alpha)}; };
  return (std::uint32_t{to_byte(alpha)} << 24) | (channel(color[0]) << 16) | (channel(color[1]) << 8) |
         channel(color[2]);
}

}  // namespace

std::optional<Path> shading_paint(RasterDevice& device, const pdf_interpret::ShadingPattern& pattern, const Path& path,
                                  bool stroke) {
  RenderContext& context = device.context();
  const Rect box = drawn_box(context, path, stroke);
  const pdf_interpret::EncodedShading shading =
      pdf_interpret::encode_shading(pattern, Rect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1});
  const int width = static_cast<int>(std::ceil(std::max(box.x1 - box.x0, 1.0)));
  const int height = static_cast<int>(std::ceil(std::max(box.y1 - box.y0, 1.0)));
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_ARGB32, width, height);
  if (!surface) {
    context.set_solid_paint({0, 0, 0, 0});
    return std::nullopt;
  }
  bool translucent = false;
  const bool paints = shading.color_space && !std::holds_alternative<pdf_interpret::encoded::Empty>(shading.kind);
  if (paints) {
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    const Matrix& m = shading.to_shading;
    for (int j = 0; j < height; ++j) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
      for (int i = 0; i < width; ++i) {
        const Point device_point{box.x0 + i + 0.5, box.y0 + j + 0.5};
        row[i] = shaded_pixel(shading, pdf_interpret::transform_point(m, device_point));
        translucent = translucent || (row[i] >> 24) != 0xFF;
      }
    }
    cairo_surface_mark_dirty(surface.get());
  } else {
    translucent = true;
  }
  // An opaque image lets Cairo skip blending; anything that composites the draw with what is
  // below keeps the alpha channel.
  translucent = translucent || device.has_soft_mask() ||
                (!device.group_flags().empty() && device.group_flags().back() != 0) ||
                context.blend_mode() != pdf_interpret::BlendMode::Normal;
  if (!translucent) {
    SurfacePtr opaque = make_image_surface(CAIRO_FORMAT_RGB24, width, height);
    if (opaque) {
      const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
      std::memcpy(cairo_image_surface_get_data(opaque.get()), cairo_image_surface_get_data(surface.get()),
                  stride * static_cast<std::size_t>(height));
      cairo_surface_mark_dirty(opaque.get());
      surface = std::move(opaque);
    }
  }
  context.set_image_paint(
      ImagePaint{share_surface(std::move(surface)), Matrix{1, 0, 0, 1, box.x0, box.y0}, true, SamplingQuality::Medium});
  if (!pattern.shading || !pattern.shading->bbox_outline) return std::nullopt;
  return pattern.shading->bbox_outline;
}

}  // namespace quirelet::pdf_raster
