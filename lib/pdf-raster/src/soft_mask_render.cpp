#include "soft_mask_render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <variant>

#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

std::uint8_t to_byte(float v) noexcept {
  if (std::isnan(v)) return 0;
  return static_cast<std::uint8_t>(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F));
}

// A cleared A8 surface over calloc'd bytes that the surface frees: a large calloc gets pages
// that are only made when written, where Cairo would clear every one of them.
SurfacePtr zeroed_a8_surface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  if (stride <= 0) return nullptr;
  void* bytes = std::calloc(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 1);
  if (!bytes) return nullptr;
  SurfacePtr surface(
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(bytes), CAIRO_FORMAT_A8, width, height, stride));
  static cairo_user_data_key_t owned_bytes;
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &owned_bytes, bytes, &std::free) != CAIRO_STATUS_SUCCESS) {
    std::free(bytes);
    return nullptr;
  }
  return surface;
}

// Draws the group on a canvas of width x height whose top-left corner sits at `origin` of the
// target.
void draw_soft_mask_group(const pdf_interpret::SoftMask& mask, RasterDevice& device, int width, int height,
                          std::array<int, 2> origin = {0, 0}) {
  const pdf_interpret::InterpreterSettings settings =
      mask.settings ? *mask.settings : pdf_interpret::InterpreterSettings::make_default();
  pdf_interpret::Matrix ctm = mask.ctm;
  ctm[4] -= origin[0];
  ctm[5] -= origin[1];
  auto context = pdf_interpret::InterpreterContext::with_state(
      ctm, pdf_interpret::Rect{0, 0, static_cast<double>(width), static_cast<double>(height)}, mask.cache, mask.xref,
      settings, pdf_interpret::GraphicsState::make_default(ctm), mask.depth);
  context.draw_form(mask.resources, mask.group, device);
}

// The part of the width x height target the group's BBox covers (its content is clipped to
// it), with a pixel to spare on each side; the whole target when the box is not finite.
RenderContext::PixelBox group_area(const pdf_interpret::SoftMask& mask, int width, int height) {
  const auto& form = mask.group;
  pdf_interpret::Path box;
  pdf_interpret::append_rect_path(box, Rect{form.bbox[0], form.bbox[1], form.bbox[2], form.bbox[3]});
  pdf_interpret::transform_path(box, form.matrix);
  pdf_interpret::transform_path(box, mask.ctm);
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = x0;
  double x1 = -x0;
  double y1 = -x0;
  for (const auto& element : box) {
    if (const auto* point = std::get_if<pdf_interpret::path_el::MoveTo>(&element)) {
      x0 = std::min(x0, point->p.x);
      y0 = std::min(y0, point->p.y);
      x1 = std::max(x1, point->p.x);
      y1 = std::max(y1, point->p.y);
    } else if (const auto* line = std::get_if<pdf_interpret::path_el::LineTo>(&element)) {
      x0 = std::min(x0, line->p.x);
      y0 = std::min(y0, line->p.y);
      x1 = std::max(x1, line->p.x);
      y1 = std::max(y1, line->p.y);
    }
  }
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return {0, 0, width, height};
  const auto side = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, double(limit))); };
  return {side(std::floor(x0) - 1, width), side(std::floor(y0) - 1, height), side(std::ceil(x1) + 1, width),
          side(std::ceil(y1) + 1, height)};
}

pdf_interpret::RgbaColor backdrop_color(const pdf_interpret::SoftMask& mask) {
  const pdf_interpret::SoftMaskBackdrop& backdrop = mask.backdrop;
  if (!backdrop.space) return {0, 0, 0, 1};
  return pdf_interpret::color_to_rgba8(*backdrop.space, backdrop.components.items(), backdrop.alpha);
}

}  // namespace

std::array<std::uint8_t, 4> backdrop_bytes(const pdf_interpret::SoftMask& mask) {
  const auto color = backdrop_color(mask);
  return {to_byte(color[0]), to_byte(color[1]), to_byte(color[2]), to_byte(color[3])};
}

std::uint8_t pixel_coverage(std::uint32_t argb, pdf_interpret::SoftMaskKind kind) noexcept {
  if (kind == pdf_interpret::SoftMaskKind::Alpha) return static_cast<std::uint8_t>(argb >> 24);
  const float r = static_cast<float>((argb >> 16) & 0xFFU) / 255.0F;
  const float g = static_cast<float>((argb >> 8) & 0xFFU) / 255.0F;
  const float b = static_cast<float>(argb & 0xFFU) / 255.0F;
  return to_byte(0.2126F * r + 0.7152F * g + 0.0722F * b);
}

std::array<std::uint8_t, 256> mask_transfer_table(const pdf_interpret::PdfFunction* transfer) {
  // Only 256 inputs can occur, so the function runs once per byte value.
  std::array<std::uint8_t, 256> table{};
  for (std::size_t v = 0; v < table.size(); ++v) {
    if (!transfer) {
      table[v] = static_cast<std::uint8_t>(v);
      continue;
    }
    pdf_interpret::ColorComponents input;
    input.push_back(static_cast<float>(v) / 255.0F);
    const auto output = transfer->evaluate(input);
    const float r = (output && !output->empty()) ? (*output)[0] : 0.0F;
    table[v] = to_byte(std::isnan(r) ? 0.0F : std::clamp(r, 0.0F, 1.0F));
  }
  return table;
}

SharedRasterMask render_soft_mask(const pdf_interpret::SoftMask& mask, int width, int height, int shading_band_rows) {
  if (width <= 0 || height <= 0) return nullptr;
  const pdf_interpret::RgbaColor backdrop = backdrop_color(mask);
  const bool black = backdrop_bytes(mask) == std::array<std::uint8_t, 4>{0, 0, 0, 255};
  // On a black backdrop nothing outside the group's box is drawn, so only that part of the
  // target gets a canvas; any other backdrop covers the whole target.
  RenderContext::PixelBox area = black ? group_area(mask, width, height) : RenderContext::PixelBox{0, 0, width, height};
  if (area.empty()) area = {0, 0, std::min(width, 1), std::min(height, 1)};
  const int canvas_width = area.x1 - area.x0;
  const int canvas_height = area.y1 - area.y0;
  // calloc can hand out untouched zero pages; the canvas is read back only where something was
  // drawn.
  const std::size_t pixel_count = static_cast<std::size_t>(canvas_width) * static_cast<std::size_t>(canvas_height);
  const std::unique_ptr<std::uint32_t, decltype(&std::free)> canvas_words(
      static_cast<std::uint32_t*>(std::calloc(pixel_count, sizeof(std::uint32_t))), &std::free);
  if (!canvas_words) return nullptr;
  const std::span<std::uint8_t> canvas_bytes(reinterpret_cast<std::uint8_t*>(canvas_words.get()), pixel_count * 4);
  auto context = RenderContext::create(canvas_width, canvas_height, canvas_bytes);
  if (!context) return nullptr;
  RasterDevice device(std::move(context), std::make_shared<GlyphOutlineCache>());
  device.set_shading_band_rows(shading_band_rows);
  RenderContext& canvas = device.context();
  canvas.track_drawn_area();
  if (black) {
    draw_soft_mask_group(mask, device, canvas_width, canvas_height, {area.x0, area.y0});
  } else {
    canvas.set_solid_paint(backdrop);
    canvas.fill_rect(Rect{0, 0, static_cast<double>(width), static_cast<double>(height)});
    canvas.push_layer(1.0F, BlendMode::Normal, nullptr);
    draw_soft_mask_group(mask, device, width, height);
    canvas.pop_layer();
  }
  const SharedSurface surface = canvas.finished_surface();
  if (!surface) return nullptr;
  SurfacePtr coverage = zeroed_a8_surface(width, height);
  if (!coverage) return nullptr;
  const auto table = mask_transfer_table(mask.transfer.get());
  unsigned char* rows = cairo_image_surface_get_data(coverage.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(coverage.get()));
  // Outside the drawn area the canvas is still transparent black, whose coverage is 0.
  if (table[0] != 0) std::memset(rows, table[0], stride * static_cast<std::size_t>(height));
  const RenderContext::PixelBox drawn = canvas.drawn_area();
  const auto* words = static_cast<const std::uint32_t*>(canvas_words.get());
  for (int y = drawn.y0; y < drawn.y1 && drawn.x0 < drawn.x1; ++y) {
    const std::uint32_t* row = words + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_width);
    unsigned char* out = rows + static_cast<std::size_t>(y + area.y0) * stride + area.x0;
    // A mask group is mostly flat or a gradient along one direction: a pixel like the one
    // before it takes its level again instead of three divisions and a rounding.
    std::uint32_t last = row[drawn.x0];
    std::uint8_t level = table[pixel_coverage(last, mask.kind)];
    for (int x = drawn.x0; x < drawn.x1; ++x) {
      if (row[x] != last) {
        last = row[x];
        level = table[pixel_coverage(last, mask.kind)];
      }
      out[x] = level;
    }
  }
  cairo_surface_mark_dirty(coverage.get());
  auto converted = std::make_shared<RasterMask>();
  converted->surface = std::move(coverage);
  converted->width = width;
  converted->height = height;
  return converted;
}

}  // namespace quirelet::pdf_raster
