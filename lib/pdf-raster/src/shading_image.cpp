// Shading paints: the shading sampled at every device pixel centre of the drawn box into an
// image that the render context lays one pixel per device pixel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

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

// Fills rows of the image of the box: gradients through their table, function-based shadings
// from their lattice, meshes a row of stored colours at a time. What depends on the box (the
// gradient's table, the function's lattice) is worked out once for the whole box, so that any
// run of rows comes out as it does in the whole image.
class ShadingRows {
 public:
  ShadingRows(const pdf_interpret::EncodedShading& shading, const Rect& box, int width, int height)
      : shading_(shading), box_(box), width_(width) {
    if (std::holds_alternative<pdf_interpret::encoded::FunctionBased>(shading.kind)) {
      function_.emplace(shading, box, width, height);
    } else if (!std::holds_alternative<pdf_interpret::encoded::Mesh>(shading.kind)) {
      table_ = gradient_table(shading, box, width, height);
    }
  }

  // Image rows first..end into `data`, which starts at row `first`. True when some pixel of
  // them is not opaque.
  bool fill(int first, int end, unsigned char* data, std::size_t stride) {
    if (function_) return function_->fill(first, end, data, stride).translucent;
    if (std::holds_alternative<pdf_interpret::encoded::Mesh>(shading_.kind)) {
      // The mesh takes the box's corner: rows on from the first are a box that far down.
      const Rect rows = first == 0 ? box_ : Rect{box_.x0, box_.y0 + first, box_.x1, box_.y0 + end};
      fill_mesh_shading(shading_, rows, width_, end - first, data, stride);
      return shading_image_translucent(data, stride, width_, end - first);
    }
    return fill_gradient(first, end, data, stride);
  }

  // Whether a mesh's rows first..end, filled as a box moved down by `first`, sample the very
  // points the whole box samples there: the box's corner plus the row is then rounded once
  // instead of twice, which can move a point by a unit in the last place.
  [[nodiscard]] bool samples_rows_exactly(int first, int end) const noexcept {
    if (!std::holds_alternative<pdf_interpret::encoded::Mesh>(shading_.kind) || first == 0) return true;
    const double moved = box_.y0 + first;
    for (int j = 0; j < end - first; ++j)
      if (moved + j != box_.y0 + (first + j)) return false;
    return true;
  }

 private:
  // An axial gradient whose position does not change down the columns gives the same row
  // again, and one whose position does not change along the rows gives rows of one colour; both
  // are filled from one computed row or pixel.
  bool fill_gradient(int first, int end, unsigned char* data, std::size_t stride) const {
    const pdf_interpret::EncodedShading& shading = shading_;
    const Matrix& m = shading.to_shading;
    const auto* gradient = std::get_if<pdf_interpret::encoded::Gradient>(&shading.kind);
    const bool axial = gradient != nullptr && !gradient->radial;
    const std::uint32_t background = shading_sample_pixel(shading, shading.background);
    const auto pixel_at = [&](int i, int j) {
      const Point point = pdf_interpret::transform_point(m, Point{box_.x0 + i + 0.5, box_.y0 + j + 0.5});
      if (table_) {
        const std::optional<float> s = pdf_interpret::gradient_position(*gradient, point);
        if (!s) return background;
        if (const auto pixel = table_->pixel(*s)) return *pixel;
      }
      return shading_pixel_at(shading, point);
    };
    const auto row_at = [&](int j) {
      return reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j - first) * stride);
    };
    // Every row is the image's first.
    const bool same_rows = axial && m[2] == 0;
    bool translucent = false;
    for (int j = first; j < end; ++j) {
      std::uint32_t* row = row_at(j);
      if (same_rows && j > first) {
        std::memcpy(row, row_at(first), static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
        continue;
      }
      const int sampled = same_rows ? 0 : j;
      if (axial && m[0] == 0) {
        std::fill(row, row + width_, pixel_at(0, sampled));
      } else {
        for (int i = 0; i < width_; ++i) row[i] = pixel_at(i, sampled);
      }
      translucent = translucent || std::any_of(row, row + width_, [](std::uint32_t p) { return (p >> 24) != 0xFF; });
    }
    return translucent;
  }

  const pdf_interpret::EncodedShading& shading_;
  Rect box_;
  int width_;
  std::optional<GradientTable> table_;
  std::optional<FunctionShadingRows> function_;
};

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

// Whether a whole image is made as an opaque view: when no pixel has any transparency and the
// draw composites nothing but the image over what is below.
bool composites_plainly(RasterDevice& device) {
  return !device.has_soft_mask() && (device.group_flags().empty() || device.group_flags().back() == 0) &&
         device.context().blend_mode() == pdf_interpret::BlendMode::Normal;
}

// The drawn box and the shading sampled for it, with what fills its rows (none when the shading
// paints nothing).
struct ShadingSetup {
  Rect box;
  pdf_interpret::EncodedShading shading;
  int width;
  int height;
  std::optional<ShadingRows> rows;
};

void set_up(ShadingSetup& setup, const RenderContext& context, const pdf_interpret::ShadingPattern& pattern,
            const Path& path, bool stroke) {
  const Rect box = drawn_box(context, path, stroke);
  setup.box = box;
  setup.shading = pdf_interpret::encode_shading(pattern, Rect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1});
  setup.width = static_cast<int>(std::ceil(std::max(box.x1 - box.x0, 1.0)));
  setup.height = static_cast<int>(std::ceil(std::max(box.y1 - box.y0, 1.0)));
  const pdf_interpret::EncodedShading& shading = setup.shading;
  if (shading.color_space && !std::holds_alternative<pdf_interpret::encoded::Empty>(shading.kind))
    setup.rows.emplace(setup.shading, box, setup.width, setup.height);
}

// The shading's image of the whole box set as the paint.
void set_whole_image_paint(RasterDevice& device, ShadingSetup& setup) {
  RenderContext& context = device.context();
  const Rect& box = setup.box;
  SurfacePtr surface = shading_surface(setup.width, setup.height);
  if (!surface) {
    context.set_solid_paint({0, 0, 0, 0});
    return;
  }
  bool translucent = true;
  if (setup.rows) {
    translucent = setup.rows->fill(0, setup.height, cairo_image_surface_get_data(surface.get()),
                                   static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())));
    cairo_surface_mark_dirty(surface.get());
  }
  // An opaque image lets Cairo skip blending; anything that composites the draw with what is
  // below keeps the alpha channel.
  if (!translucent && composites_plainly(device)) {
    if (SurfacePtr opaque = opaque_view(surface)) surface = std::move(opaque);
  }
  context.set_image_paint(
      ImagePaint{share_surface(std::move(surface)), Matrix{1, 0, 0, 1, box.x0, box.y0}, true, SamplingQuality::Medium});
}

// An image of at least this many bytes is sampled and painted in bands; a band samples about
// kBandPixels new pixels, as many as a mesh rasterises at a time. Every band draws the whole
// path again: one of more than kBandedPathElements elements (an outline rather than a box) is
// drawn once with the whole image.
constexpr std::size_t kBandedImageBytes = std::size_t{4} << 20;
constexpr std::size_t kBandPixels = std::size_t{1} << 18;
constexpr std::size_t kBandedPathElements = 32;

// Device rows a band paints, for an image width x height filling `path`; 0 when it is drawn
// whole.
int band_rows(int setting, int width, int height, const Path& path) {
  if (setting != 0) return std::max(setting, 0);
  if (std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) < kBandedImageBytes ||
      path.size() > kBandedPathElements)
    return 0;
  return std::max(1, static_cast<int>(kBandPixels / static_cast<std::size_t>(width)));
}

// Whether Cairo samples an image placed at the double nearest y0 + offset as it samples rows
// offset on of one placed at y0. It places images on a grid of 1/65536 pixel; when the sum is
// not exact, the two placements must not lie on either side of a half step of that grid.
bool same_placement(double y0, int offset) noexcept {
  const double o = offset;
  const double sum = y0 + o;
  // The error of the sum, exactly (sum + error == y0 + o).
  const double o_part = sum - y0;
  const double y_part = sum - o_part;
  const double error = (y0 - y_part) + (o - o_part);
  if (error == 0) return true;
  const double scaled = y0 * 131072.0;
  const double within = scaled - std::floor(scaled);
  const double slip = std::abs(error) * 131072.0;
  return within > 2 * slip && within < 1 - 2 * slip;
}

// The image rows, in the whole image, a band of device rows y0..y1 reads, with a spare row
// either side for the rounding of Cairo's placement; a row outside the image is the one the
// repeating paint takes there.
struct BandRows {
  int first;  // may lie above the image
  int count;
};

BandRows band_image_rows(const Rect& box, int y0, int y1) {
  const int first = static_cast<int>(std::floor(y0 - box.y0)) - 1;
  const int last = static_cast<int>(std::floor((y1 - 1) - box.y0)) + 2;
  return {first, last - first + 1};
}

// Visits the runs of rows the whole image has in a band's rows from its row `from` on, in order:
// (image row, rows, the band's row it lands on).
template <typename Visit>
void for_each_run(const BandRows& rows, int height, Visit&& visit, int from = 0) {
  int t = from;
  while (t < rows.count) {
    const int start = ((rows.first + t) % height + height) % height;
    const int count = std::min(rows.count - t, height - start);
    visit(start, count, t);
    t += count;
  }
}

// Draws in bands of `band` device rows; false, with nothing drawn, when some band would not
// give the whole image's pixels.
bool draw_in_bands(RasterDevice& device, ShadingSetup& setup, int band, const Path& path, const FlatOutline* flat,
                   const std::function<void()>& draw) {
  RenderContext& context = device.context();
  const Rect& box = setup.box;
  const int width = setup.width;
  const int height = setup.height;
  ShadingRows& rows = *setup.rows;
  const std::optional<RenderContext::PixelBox> area = context.begin_banded_fill(path, flat);
  if (!area) return false;
  if (area->empty()) return true;
  band = std::min(band, area->y1 - area->y0);
  int tallest = 0;
  for (int y = area->y0; y < area->y1; y += band) {
    const BandRows needed = band_image_rows(box, y, std::min(y + band, area->y1));
    if (!same_placement(box.y0, needed.first)) return false;
    bool exact = true;
    for_each_run(needed, height,
                 [&](int start, int count, int) { exact = exact && rows.samples_rows_exactly(start, start + count); });
    if (!exact) return false;
    tallest = std::max(tallest, needed.count);
  }
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return false;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) / 4 * static_cast<std::size_t>(tallest));
  auto* data = reinterpret_cast<unsigned char*>(pixels.data());
  const bool plain = composites_plainly(device);
  // The rows the last band's image holds, and whether one of them is not opaque: the next band's
  // first rows are its last ones, moved up rather than sampled again.
  BandRows held{0, 0};
  std::vector<char> held_translucent;
  for (int y = area->y0; y < area->y1; y += band) {
    const int y1 = std::min(y + band, area->y1);
    const BandRows needed = band_image_rows(box, y, y1);
    const int kept = std::clamp(held.first + held.count - needed.first, 0, std::min(held.count, needed.count));
    if (kept > 0) {
      const int from = needed.first - held.first;
      std::memmove(data, data + std::size_t(from) * stride, std::size_t(kept) * stride);
      std::move(held_translucent.begin() + from, held_translucent.begin() + from + kept, held_translucent.begin());
    }
    held_translucent.resize(std::size_t(needed.count));
    for_each_run(
        needed, height,
        [&](int start, int count, int at) {
          unsigned char* to = data + std::size_t(at) * stride;
          rows.fill(start, start + count, to, std::size_t(stride));
          for (int k = 0; k < count; ++k)
            held_translucent[std::size_t(at + k)] =
                shading_image_translucent(to + std::size_t(k) * stride, std::size_t(stride), width, 1) ? 1 : 0;
        },
        kept);
    held = needed;
    const bool translucent = std::ranges::any_of(held_translucent, [](char t) { return t != 0; });
    SurfacePtr surface(cairo_image_surface_create_for_data(
        data, translucent || !plain ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, needed.count, stride));
    if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
      context.set_image_paint(ImagePaint{share_surface(std::move(surface)),
                                         Matrix{1, 0, 0, 1, box.x0, box.y0 + needed.first}, true,
                                         SamplingQuality::Medium});
    } else {
      context.set_solid_paint({0, 0, 0, 0});
    }
    Path rows_clip;
    pdf_interpret::append_rect_path(rows_clip, Rect{0, double(y), double(context.width()), double(y1)});
    context.push_clip(rows_clip, FillRule::NonZero);
    draw();
    context.pop_clip();
  }
  // The last band's image lives in these pixels: the paint lets go of it with them.
  context.set_solid_paint({0, 0, 0, 0});
  return true;
}

}  // namespace

std::optional<Path> shading_paint(RasterDevice& device, const pdf_interpret::ShadingPattern& pattern, const Path& path,
                                  bool stroke) {
  ShadingSetup setup;
  set_up(setup, device.context(), pattern, path, stroke);
  set_whole_image_paint(device, setup);
  if (!pattern.shading || !pattern.shading->bbox) return std::nullopt;
  return pattern.shading->bbox;
}

void draw_with_shading(RasterDevice& device, const pdf_interpret::ShadingPattern& pattern, const Path& path,
                       bool stroke, FillRule rule, const FlatOutline* flat, const std::function<void()>& draw) {
  RenderContext& context = device.context();
  ShadingSetup setup;
  set_up(setup, context, pattern, path, stroke);
  // Cairo strokes a path under a clip through other steps than the same stroke unclipped, which
  // can move an edge pixel by a unit: a stroke keeps the whole image.
  const int band = setup.rows && !stroke ? band_rows(device.shading_band_rows(), setup.width, setup.height, path) : 0;
  const Path* clip = pattern.shading && pattern.shading->bbox ? &*pattern.shading->bbox : nullptr;
  if (clip != nullptr) context.push_clip(*clip, rule);
  if (band == 0 || !draw_in_bands(device, setup, band, path, flat, draw)) {
    set_whole_image_paint(device, setup);
    draw();
  }
  if (clip != nullptr) context.pop_clip();
}

}  // namespace quirelet::pdf_raster
