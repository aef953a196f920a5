// Shading paints: the shading sampled at every device pixel centre of the drawn box into an
// image that the render context lays one pixel per device pixel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "function_shading_grid.hpp"
#include "gradient_table.hpp"
#include "mesh_shading_image.hpp"
#include "pattern_paint.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Point;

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
  // A shading painted with `sh` fills the clip, often a small shape on a page-sized path: the
  // pixels outside the clip would be computed only to be thrown away.
  const RenderContext::PixelBox open = context.clip_box();
  const double x0 = std::clamp(clamp(box.x0, context.width()), double(open.x0), double(std::max(open.x0, open.x1)));
  const double y0 = std::clamp(clamp(box.y0, context.height()), double(open.y0), double(std::max(open.y0, open.y1)));
  const double x1 = std::clamp(clamp(box.x1, context.width()), x0, std::max(x0, double(open.x1)));
  const double y1 = std::clamp(clamp(box.y1, context.height()), y0, std::max(y0, double(open.y1)));
  return {x0, y0, x1, y1};
}

// The device length (in pixels) of the part of a gradient's axis that the box shows, with that
// part's positions: an axial position is affine in the device point, so the box corners bound
// it; a radial one can take any position, over the circles' device extent.
struct AxisSpan {
  float low = 0;
  float high = 1;
  double device_length = 0;
};

AxisSpan axis_span(const pdf_interpret::encoded::Gradient& g, const Matrix& m, const Rect& box, int width, int height) {
  if (g.radial) {
    const auto to_device = pdf_interpret::invert(m);
    if (!to_device) return {};
    const Matrix& t = *to_device;
    const double scale = std::max(std::hypot(t[0], t[1]), std::hypot(t[2], t[3]));
    return {0, 1, (std::hypot(g.dx, g.dy) + std::max(std::abs(g.r0), std::abs(g.r1))) * scale};
  }
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double x : {box.x0 + 0.5, box.x0 + width - 0.5}) {
    for (const double y : {box.y0 + 0.5, box.y0 + height - 0.5}) {
      const double s = pdf_interpret::transform_point(m, Point{x, y}).x;
      low = std::min(low, s);
      high = std::max(high, s);
    }
  }
  low = std::clamp(low, 0.0, 1.0);
  high = std::clamp(high, 0.0, 1.0);
  return {static_cast<float>(low), static_cast<float>(high), (high - low) / std::hypot(m[0], m[2])};
}

// A colour table for a gradient painted over the box, when the box has enough pixels to repay
// building it; none for every other kind, which is sampled pixel by pixel.
std::optional<GradientTable> gradient_table(const pdf_interpret::EncodedShading& shading, const Rect& box, int width,
                                            int height) {
  const auto* gradient = std::get_if<pdf_interpret::encoded::Gradient>(&shading.kind);
  if (gradient == nullptr) return std::nullopt;
  const AxisSpan span = axis_span(*gradient, shading.to_shading, box, width, height);
  if (!(span.low <= span.high)) return std::nullopt;
  const double wanted = 2.0 * span.device_length + 1.0;
  const std::size_t entries =
      std::isfinite(wanted) ? static_cast<std::size_t>(std::clamp(wanted, 0.0, double(GradientTable::kMaxEntries)))
                            : GradientTable::kMaxEntries;
  const double pixels = double(width) * double(height);
  if (pixels < 2.0 * double(std::max(entries, GradientTable::kMinEntries))) return std::nullopt;
  return GradientTable::make(shading, span.low, span.high, entries);
}

// Fills the image: gradients through their table, function-based shadings from their lattice,
// meshes a row of stored colours at a time. An axial
// gradient whose position does not change down the columns gives the same row again, and one
// whose position does not change along the rows gives rows of one colour; both are filled from
// one computed row or pixel. True when some pixel is not opaque.
bool fill_shading_image(const pdf_interpret::EncodedShading& shading, const Rect& box, int width, int height,
                        unsigned char* data, std::size_t stride) {
  if (std::holds_alternative<pdf_interpret::encoded::FunctionBased>(shading.kind))
    return fill_function_shading(shading, box, width, height, data, stride).translucent;
  if (std::holds_alternative<pdf_interpret::encoded::Mesh>(shading.kind)) {
    fill_mesh_shading(shading, box, width, height, data, stride);
    return shading_image_translucent(data, stride, width, height);
  }
  const Matrix& m = shading.to_shading;
  const std::optional<GradientTable> table = gradient_table(shading, box, width, height);
  const auto* gradient = std::get_if<pdf_interpret::encoded::Gradient>(&shading.kind);
  const bool axial = gradient != nullptr && !gradient->radial;
  const std::uint32_t background = shading_sample_pixel(shading, shading.background);
  const auto pixel_at = [&](int i, int j) {
    const Point point = pdf_interpret::transform_point(m, Point{box.x0 + i + 0.5, box.y0 + j + 0.5});
    if (table) {
      const std::optional<float> s = pdf_interpret::gradient_position(*gradient, point);
      if (!s) return background;
      if (const auto pixel = table->pixel(*s)) return *pixel;
    }
    return shading_pixel_at(shading, point);
  };
  const auto row_at = [&](int j) {
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
  };
  bool translucent = false;
  for (int j = 0; j < height; ++j) {
    std::uint32_t* row = row_at(j);
    if (axial && m[2] == 0 && j > 0) {
      std::memcpy(row, row_at(0), static_cast<std::size_t>(width) * sizeof(std::uint32_t));
      continue;
    }
    if (axial && m[0] == 0) {
      std::fill(row, row + width, pixel_at(0, j));
    } else {
      for (int i = 0; i < width; ++i) row[i] = pixel_at(i, j);
    }
    translucent = translucent || std::any_of(row, row + width, [](std::uint32_t p) { return (p >> 24) != 0xFF; });
  }
  return translucent;
}

// An opaque image over the very pixels of `argb`, keeping that surface alive (and taking it
// from `argb`): the same layout of four bytes a pixel, read without the alpha byte, so Cairo
// skips blending without a copy of an image often the size of the page. Null, `argb` kept, when
// Cairo refuses.
SurfacePtr opaque_view(SurfacePtr& argb) {
  SurfacePtr view(cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(argb.get()), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(argb.get()),
      cairo_image_surface_get_height(argb.get()), cairo_image_surface_get_stride(argb.get())));
  static cairo_user_data_key_t kept_pixels;
  const auto destroy = [](void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); };
  if (cairo_surface_status(view.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(view.get(), &kept_pixels, argb.get(), destroy) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  argb.release();
  return view;
}

// The transparent image the shading is sampled into. A page-sized one, written once pixel by
// pixel, used to fault itself in 4 KiB at a time; a large one is made over memory of our own,
// asked for on 2 MiB pages before it is first written, and freed with the surface.
SurfacePtr shading_surface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const std::size_t bytes = stride > 0 && height > 0 ? static_cast<std::size_t>(stride) * height : 0;
  if (bytes < base::kHugePageWorthwhileBytes) return make_image_surface(CAIRO_FORMAT_ARGB32, width, height);
  constexpr std::size_t kUnit = std::size_t{2} << 20;
  const std::size_t rounded = (bytes + kUnit - 1) / kUnit * kUnit;
  void* data = std::aligned_alloc(kUnit, rounded);
  if (data == nullptr) return nullptr;
  base::advise_huge_pages(data, rounded);
  std::memset(data, 0, bytes);
  SurfacePtr surface(cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width,
                                                         height, stride));
  static cairo_user_data_key_t owned_pixels;
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &owned_pixels, data, std::free) != CAIRO_STATUS_SUCCESS) {
    surface.reset();
    std::free(data);
    return nullptr;
  }
  return surface;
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
  SurfacePtr surface = shading_surface(width, height);
  if (!surface) {
    context.set_solid_paint({0, 0, 0, 0});
    return std::nullopt;
  }
  bool translucent = false;
  const bool paints = shading.color_space && !std::holds_alternative<pdf_interpret::encoded::Empty>(shading.kind);
  if (paints) {
    translucent = fill_shading_image(shading, box, width, height, cairo_image_surface_get_data(surface.get()),
                                     static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())));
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
    if (SurfacePtr opaque = opaque_view(surface)) surface = std::move(opaque);
  }
  context.set_image_paint(
      ImagePaint{share_surface(std::move(surface)), Matrix{1, 0, 0, 1, box.x0, box.y0}, true, SamplingQuality::Medium});
  if (!pattern.shading || !pattern.shading->bbox_outline) return std::nullopt;
  return pattern.shading->bbox_outline;
}

}  // namespace quirelet::pdf_raster
