#include "image_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "quirelet/base/log.hpp"
#include "quirelet/pdf-raster/image_resample.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

constexpr std::string_view kLogTarget = "Ostrel::renderer";
constexpr double kShrinkThreshold = 0.9999999701976776;
constexpr std::uint32_t kMaxResampledSide = 32767;
// Cairo's image surfaces stop at 32,767 pixels a side, and one of exactly that side draws
// nothing under any transform but a shift; a larger grid cannot be handed to it.
constexpr std::uint32_t kMaxSurfaceSide = 32766;

void warn(std::string_view message) {
  base::log(base::LogLevel::Warn, kLogTarget, message);
}

struct Grid {
  std::vector<std::uint8_t> samples;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 1;
  bool interpolate = false;
};

struct AxisScales {
  double x = 0;
  double y = 0;
};

std::optional<AxisScales> axis_scales(const Matrix& t) {
  for (const double v : t) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  const double sx = std::hypot(t[0], t[1]);
  const double sy = std::hypot(t[2], t[3]);
  constexpr double kTiny = 0x1p-150;
  if (!std::isfinite(static_cast<float>(sx)) || !std::isfinite(static_cast<float>(sy)) || sx <= kTiny || sy <= kTiny) {
    return std::nullopt;
  }
  return AxisScales{sx, sy};
}

bool fits_backend(std::uint64_t w, std::uint64_t h) noexcept {
  return w != 0 && h != 0 && w <= 0xFFFF && h <= 0xFFFF && w * h <= kMaxImageArea;
}

std::uint32_t shrunk_side(double scale, std::uint32_t side) {
  const float target = std::ceil(static_cast<float>(scale) * static_cast<float>(side));
  if (!(target >= 1.0F)) return 1;
  return std::min(static_cast<std::uint32_t>(std::min(target, static_cast<float>(kMaxResampledSide))), kMaxSurfaceSide);
}

// RGB samples whose every pixel is grey (scans stored in colour, two-colour palettes of black
// and white) as one channel: resampling them costs a third, and the surface made from one
// channel repeats it into all three, so the pixels are the same.
void collapse_grey(Grid& grid) {
  if (grid.channels != 3) return;
  const std::vector<std::uint8_t>& s = grid.samples;
  for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
    if (s[i] != s[i + 1] || s[i] != s[i + 2]) return;
  }
  std::vector<std::uint8_t> grey(s.size() / 3);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = s[3 * i];
  grid.samples = std::move(grey);
  grid.channels = 1;
}

struct GridSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size the grid is drawn at: its device size when the transform shrinks it (else its own
// size, within what Cairo takes) and the budget allows that for the samples as they come
// (before any alpha is merged in), else the source size when that still fits; none when
// neither does.
std::optional<GridSize> target_size(const Grid& grid, const AxisScales& scales) {
  // A side Cairo cannot take is resampled down to the largest it can, though the image is not
  // shown smaller: dropping the image would lose the part of it a tile shows.
  GridSize target{std::min(grid.width, kMaxSurfaceSide), std::min(grid.height, kMaxSurfaceSide)};
  if (scales.x < kShrinkThreshold || scales.y < kShrinkThreshold) {
    target = {shrunk_side(scales.x, grid.width), shrunk_side(scales.y, grid.height)};
  }
  if (resample_fits_budget(grid.width, grid.height, target.width, target.height, grid.channels, grid.samples.size()))
    return target;
  if (!fits_backend(grid.width, grid.height)) {
    warn(
        "Image resampling exceeded its buffer limit and the original resolution cannot fit the backend; image "
        "skipped");
    return std::nullopt;
  }
  warn("Image resampling exceeded its buffer limit; retaining the original resolution");
  return GridSize{grid.width, grid.height};
}

// The grid resampled to `target`, or left at its own size when the resampler refuses or fails;
// none when what is left does not fit the backend.
std::optional<Grid> resample_to(Grid grid, GridSize target) {
  if (target.width != grid.width || target.height != grid.height) {
    collapse_grey(grid);
    if (auto resampled =
            resample_image(grid.samples, grid.width, grid.height, target.width, target.height, grid.channels)) {
      grid.samples = std::move(*resampled);
      grid.width = target.width;
      grid.height = target.height;
    } else {
      warn("Image resampling failed or exceeded its buffer limit; falling back to source data");
    }
  }
  if (!fits_backend(grid.width, grid.height) || grid.width > kMaxSurfaceSide || grid.height > kMaxSurfaceSide) {
    warn("Image resampling failed and the original resolution cannot fit the backend; image skipped");
    return std::nullopt;
  }
  return grid;
}

std::optional<Grid> fit_to_device(Grid grid, const AxisScales& scales) {
  const auto target = target_size(grid, scales);
  if (!target) return std::nullopt;
  return resample_to(std::move(grid), *target);
}

// A zero-filled buffer of `size` bytes, or none when memory for it cannot be had: the buffers
// of a large image run to a gigabyte, and running out of memory for one image must not end
// the process.
std::optional<std::vector<std::uint8_t>> try_zeroed(std::uint64_t size) {
  try {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

// Colour and coverage merged into straight RGBA; none when its buffer cannot be had.
std::optional<std::vector<std::uint8_t>> merged_rgba(const Grid& grid, const std::vector<std::uint8_t>& coverage) {
  const std::size_t area = std::size_t{grid.width} * grid.height;
  auto rgba = try_zeroed(std::uint64_t{area} * 4);
  if (!rgba) return std::nullopt;
  std::uint8_t* out = rgba->data();
  for (std::size_t i = 0; i < area; ++i) {
    for (std::size_t k = 0; k < 3; ++k) out[i * 4 + k] = grid.samples[i * grid.channels + (grid.channels == 3 ? k : 0)];
    out[i * 4 + 3] = coverage[i];
  }
  return rgba;
}

// Premultiplied ARGB32 from grey, RGB or straight RGBA samples.
SurfacePtr color_surface(const Grid& grid) {
  SurfacePtr surface =
      make_image_surface(CAIRO_FORMAT_ARGB32, static_cast<int>(grid.width), static_cast<int>(grid.height));
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
  const std::size_t c = grid.channels;
  // Opaque grey and RGB, a scanned page's millions of pixels, go through loops of their own.
  if (c == 1 || c == 3) {
    for (std::size_t y = 0; y < grid.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      const std::uint8_t* px = grid.samples.data() + y * grid.width * c;
      if (c == 1) {
        for (std::size_t x = 0; x < grid.width; ++x) row[x] = 0xFF000000U | (std::uint32_t{px[x]} * 0x010101U);
      } else {
        for (std::size_t x = 0; x < grid.width; ++x, px += 3) {
          row[x] = 0xFF000000U | (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
        }
      }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
  }
  for (std::size_t y = 0; y < grid.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (std::size_t x = 0; x < grid.width; ++x) {
      const std::uint8_t* px = grid.samples.data() + (y * grid.width + x) * c;
      std::uint32_t r = px[0];
      std::uint32_t g = c >= 3 ? px[1] : px[0];
      std::uint32_t b = c >= 3 ? px[2] : px[0];
      const std::uint32_t a = c == 4 ? px[3] : 255;
      if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

SurfacePtr alpha_surface(const Grid& grid) {
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_A8, static_cast<int>(grid.width), static_cast<int>(grid.height));
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
  for (std::size_t y = 0; y < grid.height; ++y) {
    std::memcpy(data + y * stride, grid.samples.data() + y * grid.width, grid.width);
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

constexpr std::uint32_t kGlyphPadding = 2;

SamplingQuality quality_for(const AxisScales& scales, bool interpolate, const ImageDrawOptions& options) {
  const bool shrinking = scales.x < kShrinkThreshold || scales.y < kShrinkThreshold;
  if (shrinking && options.in_type3_glyph) return SamplingQuality::High;
  return interpolate ? SamplingQuality::Medium : SamplingQuality::Low;
}

// The grid with a transparent border: colour grids become straight RGBA, coverage grids stay
// one channel with zero coverage around them. None when it would not fit the backend.
std::optional<Grid> padded(const Grid& grid, bool coverage) {
  const std::uint32_t pad = kGlyphPadding;
  const std::uint64_t width = std::uint64_t{grid.width} + 2 * pad;
  const std::uint64_t height = std::uint64_t{grid.height} + 2 * pad;
  if (!fits_backend(width, height) || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    warn("Image glyph padding exceeded its buffer limit and the image was skipped");
    return std::nullopt;
  }
  const std::uint32_t channels = coverage ? 1 : 4;
  auto buffer = try_zeroed(width * height * channels);
  if (!buffer) {
    warn("Image glyph padding could not be allocated and the image was skipped");
    return std::nullopt;
  }
  Grid out{std::move(*buffer), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), channels,
           grid.interpolate};
  for (std::size_t y = 0; y < grid.height; ++y) {
    for (std::size_t x = 0; x < grid.width; ++x) {
      const std::uint8_t* in = grid.samples.data() + (y * grid.width + x) * grid.channels;
      std::uint8_t* px = out.samples.data() + ((y + pad) * width + x + pad) * channels;
      if (coverage) {
        px[0] = in[0];
        continue;
      }
      for (std::size_t k = 0; k < 3; ++k) px[k] = in[grid.channels >= 3 ? k : 0];
      px[3] = grid.channels == 4 ? in[3] : 255;
    }
  }
  return out;
}

bool valid_alpha(const AlphaMask& alpha) {
  const std::uint64_t area = static_cast<std::uint64_t>(alpha.width) * alpha.height;
  return alpha.width != 0 && alpha.height != 0 && area <= kMaxImageArea && alpha.samples.size() == area;
}

// S then T: the fitted grid mapped back onto the source grid, then to the device.
Matrix grid_transform(const Grid& fitted, std::uint32_t source_width, std::uint32_t source_height, const Matrix& t) {
  const Matrix s{static_cast<double>(source_width) / fitted.width,   0, 0,
                 static_cast<double>(source_height) / fitted.height, 0, 0};
  return pdf_interpret::multiply(s, t);
}

// The fitted grid padded when drawn inside a Type 3 glyph, with the transform that places it:
// the border shifts the grid by the padding before S and T apply.
struct PlacedGrid {
  Grid grid;
  Matrix transform;
};

std::optional<PlacedGrid> place(Grid fitted, std::uint32_t source_width, std::uint32_t source_height, const Matrix& t,
                                bool coverage, const ImageDrawOptions& options) {
  const Matrix m = grid_transform(fitted, source_width, source_height, t);
  if (!options.in_type3_glyph) return PlacedGrid{std::move(fitted), m};
  auto grid = padded(fitted, coverage);
  if (!grid) return std::nullopt;
  const double pad = kGlyphPadding;
  return PlacedGrid{std::move(*grid), pdf_interpret::multiply(Matrix{1, 0, 0, 1, -pad, -pad}, m)};
}

// Grids a glyph pads, or drawn with the best filter, go through Cairo whatever their placement;
// others may be drawn straight from their samples when placed pixel for pixel, which then makes
// no premultiplied copy of a scanned page.
bool draws_pixel_for_pixel(const Grid& grid, SamplingQuality quality, const ImageDrawOptions& options) {
  return !options.in_type3_glyph && quality != SamplingQuality::High && (grid.channels == 1 || grid.channels == 3);
}

SampleGrid sample_grid(const Grid& grid) {
  return SampleGrid{grid.samples, grid.width, grid.height, grid.channels};
}

}  // namespace

// An alpha channel of another grid or smoothing than the colour: the alpha is drawn into a
// device-sized mask first, then the colour is drawn in a layer under that mask.
void draw_image_staged_alpha(RenderContext& context, ImagePixels color, AlphaMask alpha, const Matrix& transform,
                             const ImageDrawOptions& options) {
  if (options.before_cairo_draw) options.before_cairo_draw(false);
  const Matrix alpha_transform = pdf_interpret::multiply(Matrix{static_cast<double>(color.width) / alpha.width, 0, 0,
                                                                static_cast<double>(color.height) / alpha.height, 0, 0},
                                                         transform);
  const auto scales = axis_scales(alpha_transform);
  if (!scales) {
    warn("Image has an invalid transform and was skipped");
    return;
  }
  const std::uint32_t source_width = alpha.width;
  const std::uint32_t source_height = alpha.height;
  auto fitted =
      fit_to_device(Grid{std::move(alpha.samples), source_width, source_height, 1, alpha.interpolate}, *scales);
  if (!fitted) return;
  SurfacePtr coverage = alpha_surface(*fitted);
  if (!coverage) {
    warn("Image alpha-mask staging buffer could not be allocated; image skipped");
    return;
  }
  context.set_transform(grid_transform(*fitted, source_width, source_height, alpha_transform));
  SharedRasterMask mask = context.stage_mask(coverage.get(), fitted->interpolate);
  if (!mask) {
    warn("Image alpha-mask staging buffer could not be allocated; image skipped");
    return;
  }
  const BlendMode mode = context.blend_mode();
  context.push_layer(1.0F, mode, std::move(mask));
  context.set_blend_mode(BlendMode::Normal);
  draw_image_limited(context, std::move(color), std::nullopt, transform, options);
  context.set_blend_mode(mode);
  context.pop_layer();
}

void draw_image_limited(RenderContext& context, ImagePixels color, std::optional<AlphaMask> alpha,
                        const Matrix& transform, const ImageDrawOptions& options) {
  const auto scales = axis_scales(transform);
  if (!scales) {
    warn("Image has an invalid transform and was skipped");
    return;
  }
  const std::uint64_t area = static_cast<std::uint64_t>(color.width) * color.height;
  if (color.width == 0 || color.height == 0 || area > kMaxImageArea || color.samples.size() != color.channels * area ||
      (color.channels != 1 && color.channels != 3)) {
    warn("Image has invalid or over-limit source dimensions/data and was skipped");
    return;
  }
  if (alpha && !valid_alpha(*alpha)) {
    warn("Image has invalid or over-limit alpha dimensions/data and was skipped");
    return;
  }
  if (alpha &&
      (alpha->width != color.width || alpha->height != color.height || alpha->interpolate != color.interpolate)) {
    draw_image_staged_alpha(context, std::move(color), std::move(*alpha), transform, options);
    return;
  }
  Grid grid{std::move(color.samples), color.width, color.height, color.channels, color.interpolate};
  const std::uint32_t source_width = grid.width;
  const std::uint32_t source_height = grid.height;
  const SamplingQuality quality = quality_for(*scales, grid.interpolate, options);
  // The budget is asked of the samples as they come; with alpha, the resampler holds the
  // merged four channels to it once more.
  const auto target = target_size(grid, *scales);
  if (!target) return;
  if (alpha) {
    const std::vector<std::uint8_t> coverage = std::move(alpha->samples);
    auto rgba = merged_rgba(grid, coverage);
    if (!rgba) {
      warn("Image RGBA buffer could not be allocated and the image was skipped");
      return;
    }
    grid.samples = std::move(*rgba);
    grid.channels = 4;
  }
  auto fitted = resample_to(std::move(grid), *target);
  if (!fitted) return;
  auto placed = place(std::move(*fitted), source_width, source_height, transform, false, options);
  if (!placed) return;
  context.set_transform(placed->transform);
  if (draws_pixel_for_pixel(placed->grid, quality, options) &&
      context.draw_image_exact(sample_grid(placed->grid), quality))
    return;
  if (options.before_cairo_draw) options.before_cairo_draw(false);
  SurfacePtr surface = color_surface(placed->grid);
  // The surface holds the pixels now: drawing it needs no second image's worth of memory.
  placed->grid.samples = {};
  if (!surface) {
    warn("Image RGBA buffer could not be allocated and the image was skipped");
    return;
  }
  context.fill_image_rect(surface.get(), quality);
}

void draw_stencil_limited(RenderContext& context, AlphaMask stencil, const Matrix& transform,
                          const ImageDrawOptions& options) {
  const auto scales = axis_scales(transform);
  if (!scales) {
    warn("Image has an invalid transform and was skipped");
    return;
  }
  if (!valid_alpha(stencil)) {
    warn("Image has invalid or over-limit alpha dimensions/data and was skipped");
    return;
  }
  const std::uint32_t source_width = stencil.width;
  const std::uint32_t source_height = stencil.height;
  const SamplingQuality quality = quality_for(*scales, stencil.interpolate, options);
  auto fitted =
      fit_to_device(Grid{std::move(stencil.samples), source_width, source_height, 1, stencil.interpolate}, *scales);
  if (!fitted) return;
  auto placed = place(std::move(*fitted), source_width, source_height, transform, true, options);
  if (!placed) return;
  context.set_transform(placed->transform);
  if (draws_pixel_for_pixel(placed->grid, quality, options) &&
      context.draw_stencil_exact(sample_grid(placed->grid), quality))
    return;
  // Only a stencil sampled by the nearest pixel is known to land alike on the canvas and in a
  // group's surface: Cairo's filters and its drawing of images take other routes onto a cleared
  // surface, which round differently.
  if (options.before_cairo_draw) options.before_cairo_draw(quality == SamplingQuality::Low && !options.in_type3_glyph);
  SurfacePtr surface = alpha_surface(placed->grid);
  if (!surface) {
    warn("Image RGBA buffer could not be allocated and the image was skipped");
    return;
  }
  context.draw_stencil(surface.get(), quality);
}

}  // namespace quirelet::pdf_raster
