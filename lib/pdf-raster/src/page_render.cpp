#include <algorithm>
#include <cmath>
#include <cstring>

#include "annotations.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Matrix;

// Cairo image surfaces stop at 32,767 pixels a side, and a target of exactly that width already
// loses its fills; larger targets are drawn in tiles of this size.
constexpr std::uint32_t kMaxTileSide = 16384;
constexpr float kDegenerateSide = 1.0F / 4096.0F;
constexpr float kA4Width = 595.2756F;
constexpr float kA4Height = 841.8898F;

// The media box cut to the crop box, with the upper corner raised to at least the lower one.
pdf_interpret::Rect visible_box(const pdf_syntax::SyntaxPage& page) {
  const auto& media = page.media_box();
  const auto& crop = page.crop_box();
  const double x0 = std::max(media.x0, crop.x0);
  const double y0 = std::max(media.y0, crop.y0);
  return {x0, y0, std::max(std::min(media.x1, crop.x1), x0), std::max(std::min(media.y1, crop.y1), y0)};
}

std::uint32_t scaled_side(float side, float scale) {
  const float v = std::floor(side * scale);
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0F, 65535.0F));
}

// The page-to-device matrix scaled and shifted to the buffer's corner.
Matrix initial_ctm(const pdf_syntax::SyntaxPage& page, const RasterSettings& raster) {
  const auto t = page.render_transform(true);
  const double sx = raster.scale_x;
  const double sy = raster.scale_y;
  return {t[0] * sx, t[1] * sy, t[2] * sx, t[3] * sy, t[4] * sx - raster.offset[0], t[5] * sy - raster.offset[1]};
}

void draw_page(const pdf_syntax::SyntaxPage& page, RenderCache& cache,
               const pdf_interpret::InterpreterSettings& settings, const RasterSettings& raster, std::uint32_t width,
               std::uint32_t height, std::span<std::uint8_t> pixels) {
  const Matrix ctm = initial_ctm(page, raster);
  pdf_interpret::InterpreterContext context(ctm, pdf_interpret::Rect{0, 0, double(width), double(height)},
                                            cache.interpreter_cache, page.context().xref(), settings);
  // The page's content and its annotations are one job: they share, and are bounded by, its limits.
  const pdf_interpret::LimitsScope job_limits(context.limits);
  // Drawn straight into the caller's zero-filled buffer. The page's own layer is composited
  // over the background, which is the background laid under the layer's pixels; so the layer
  // is drawn onto the blank canvas and the background goes under it at the end.
  auto render_context = RenderContext::create(static_cast<int>(width), static_cast<int>(height), pixels);
  if (!render_context) return;
  RasterDevice device(std::move(render_context), cache.glyph_cache);
  device.set_shading_band_rows(raster.shading_band_rows);
  RenderContext& canvas = device.context();

  pdf_interpret::Path clip;
  pdf_interpret::append_rect_path(clip, visible_box(page));
  pdf_interpret::transform_path(clip, ctm);
  canvas.push_clip(clip, pdf_interpret::FillRule::NonZero);
  device.push_group(1.0F, nullptr, pdf_interpret::BlendMode::Normal);
  {
    const auto content = page.content();
    const pdf_interpret::DecodedContentCharge charge(content ? content->size() : 0);
    auto ops = page.content_ops();
    pdf_interpret::interpret_content(ops, page.resources(), context, device);
  }
  if (settings.render_annotations) draw_annotations(page, context, device);
  device.pop_group();
  canvas.pop_clip();
  if (canvas.open_layers() != 0) {
    // The render context does not render with a layer open; what was drawn so far into the
    // caller's buffer is taken back, so the buffer reads as never drawn.
    std::memset(pixels.data(), 0, pixels.size());
    return;
  }
  const auto& bg = raster.background;
  (void)canvas.render_over(pixels, {bg[0], bg[1], bg[2], bg[3]});
}

}  // namespace

std::array<std::uint32_t, 2> output_size(const pdf_syntax::SyntaxPage& page, const RasterSettings& raster) {
  const auto box = visible_box(page);
  auto w = static_cast<float>(box.x1 - box.x0);
  auto h = static_cast<float>(box.y1 - box.y0);
  if (std::abs(w) <= kDegenerateSide || std::abs(h) <= kDegenerateSide) {
    w = kA4Width;
    h = kA4Height;
  } else {
    w = std::max(w, 1.0F);
    h = std::max(h, 1.0F);
  }
  if (page.rotation() % 2 == 1) std::swap(w, h);
  const std::uint32_t width = raster.width ? *raster.width : scaled_side(w, raster.scale_x);
  const std::uint32_t height = raster.height ? *raster.height : scaled_side(h, raster.scale_y);
  return {width, height};
}

void render_page_with_annotations(const pdf_syntax::SyntaxPage& page, RenderCache& cache,
                                  const pdf_interpret::InterpreterSettings& settings, const RasterSettings& raster,
                                  std::span<std::uint8_t> pixels) {
  const auto [width, height] = output_size(page, raster);
  if (pixels.size() != std::size_t{width} * height * 4 || width == 0 || height == 0) return;
  if (width <= kMaxTileSide && height <= kMaxTileSide) {
    draw_page(page, cache, settings, raster, width, height, pixels);
    return;
  }
  // Each tile is the same page job with its own corner; its rows are copied into place.
  for (std::uint32_t ty = 0; ty < height; ty += kMaxTileSide) {
    for (std::uint32_t tx = 0; tx < width; tx += kMaxTileSide) {
      const std::uint32_t tw = std::min(kMaxTileSide, width - tx);
      const std::uint32_t th = std::min(kMaxTileSide, height - ty);
      RasterSettings tile = raster;
      tile.offset = {raster.offset[0] + static_cast<float>(tx), raster.offset[1] + static_cast<float>(ty)};
      std::vector<std::uint8_t> buffer(std::size_t{tw} * th * 4);
      draw_page(page, cache, settings, tile, tw, th, buffer);
      for (std::size_t row = 0; row < th; ++row) {
        std::memcpy(pixels.data() + ((ty + row) * std::size_t{width} + tx) * 4, buffer.data() + row * tw * 4,
                    std::size_t{tw} * 4);
      }
    }
  }
}

}  // namespace quirelet::pdf_raster
