#include "soft_mask_render.hpp"

#include <algorithm>
#include <array>
#include <cmath>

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

void draw_soft_mask_group(const pdf_interpret::SoftMask& mask, RasterDevice& device, int width, int height) {
  const pdf_interpret::InterpreterSettings settings =
      mask.settings ? *mask.settings : pdf_interpret::InterpreterSettings::make_default();
  auto context = pdf_interpret::InterpreterContext::with_state(
      mask.ctm, pdf_interpret::Rect{0, 0, static_cast<double>(width), static_cast<double>(height)}, mask.cache,
      mask.xref, settings, pdf_interpret::GraphicsState::make_default(mask.ctm), mask.depth);
  context.draw_form(mask.resources, mask.group, device);
}

pdf_interpret::RgbaColor backdrop_color(const pdf_interpret::SoftMask& mask) {
  if (!mask.backdrop_space) return {0, 0, 0, 1};
  return pdf_interpret::color_to_rgba8(*mask.backdrop_space, mask.backdrop_components.items(), mask.backdrop_alpha);
}

}  // namespace

std::array<std::uint8_t, 4> backdrop_bytes(const pdf_interpret::SoftMask& mask) {
  const auto color = backdrop_color(mask);
  return {to_byte(color[0]), to_byte(color[1]), to_byte(color[2]), to_byte(color[3])};
}

std::vector<std::uint8_t> coverage_from_pixels(std::span<const std::uint8_t> rgba, pdf_interpret::SoftMaskKind kind) {
  std::vector<std::uint8_t> coverage(rgba.size() / 4);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    const std::uint8_t* px = rgba.data() + i * 4;
    if (kind == pdf_interpret::SoftMaskKind::Alpha) {
      coverage[i] = px[3];
    } else {
      const float y = 0.2126F * (px[0] / 255.0F) + 0.7152F * (px[1] / 255.0F) + 0.0722F * (px[2] / 255.0F);
      coverage[i] = to_byte(y);
    }
  }
  return coverage;
}

void apply_mask_transfer(std::vector<std::uint8_t>& coverage, const pdf_interpret::PdfFunction& transfer) {
  // Only 256 inputs can occur, so the function runs once per byte value.
  std::array<std::uint8_t, 256> table{};
  for (std::size_t v = 0; v < table.size(); ++v) {
    pdf_interpret::ColorComponents input;
    input.push_back(static_cast<float>(v) / 255.0F);
    const auto output = transfer.evaluate(input);
    const float r = (output && !output->empty()) ? (*output)[0] : 0.0F;
    table[v] = to_byte(std::isnan(r) ? 0.0F : std::clamp(r, 0.0F, 1.0F));
  }
  for (std::uint8_t& v : coverage) v = table[v];
}

SharedRasterMask render_soft_mask(const pdf_interpret::SoftMask& mask, int width, int height) {
  auto context = RenderContext::create(width, height);
  if (!context) return nullptr;
  RasterDevice device(std::move(context), std::make_shared<GlyphOutlineCache>());
  RenderContext& canvas = device.context();
  const pdf_interpret::RgbaColor backdrop = backdrop_color(mask);
  const bool black = backdrop_bytes(mask) == std::array<std::uint8_t, 4>{0, 0, 0, 255};
  if (black) {
    draw_soft_mask_group(mask, device, width, height);
  } else {
    canvas.set_solid_paint(backdrop);
    canvas.fill_rect(Rect{0, 0, static_cast<double>(width), static_cast<double>(height)});
    canvas.push_layer(1.0F, BlendMode::Normal, nullptr);
    draw_soft_mask_group(mask, device, width, height);
    canvas.pop_layer();
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (!canvas.render(pixels)) return nullptr;
  std::vector<std::uint8_t> coverage = coverage_from_pixels(pixels, mask.kind);
  if (mask.transfer) apply_mask_transfer(coverage, *mask.transfer);
  return mask_from_coverage(coverage, width, height);
}

}  // namespace quirelet::pdf_raster
