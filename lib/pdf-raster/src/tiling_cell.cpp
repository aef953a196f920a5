// Tiling-pattern paints: one cell rendered by a nested run of the interpreter on a device of its
// own, then repeated by the render context across the drawn area.
#include <algorithm>
#include <cmath>

#include "pattern_paint.hpp"
#include "pattern_stencil_device.hpp"
#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::TilingPattern;

// Pixels of a cell side: |step x scale| rounded half away from zero; none when that is not a
// finite number, since such a step never repeats and no image can hold it.
std::optional<int> cell_side(float step, float scale) noexcept {
  const float side = std::round(std::abs(step * scale));
  if (!std::isfinite(side)) return std::nullopt;
  return static_cast<int>(std::clamp(side, 0.0F, 65535.0F));
}

// The cell's content, decoded within what is left of the thread's decoded-content budget;
// none when the budget is spent or the stream cannot be decoded.
std::optional<pdf_interpret::DecodedContent> cell_content(const TilingPattern& pattern) {
  const std::uint64_t budget = pdf_interpret::current_limits().decoded_content_budget;
  if (budget == 0) return std::nullopt;
  auto decoded = pdf_syntax::decode_filter_chain(pattern.stream, {}, budget);
  if (!decoded) return std::nullopt;
  return pdf_interpret::DecodedContent(std::move(decoded->data));
}

// Runs the cell's content on `cell`, clipped to the BBox, with the coloured or uncoloured
// instance of the interpreter.
void draw_cell(RasterDevice& cell, const TilingPattern& pattern, const Matrix& cell_matrix, bool stroke) {
  if (pattern.depth > kMaxPatternDepth) return;
  if (pattern.depth >= 2 && !pdf_interpret::count_nested_invocation()) return;
  const auto content = cell_content(pattern);
  if (!content) return;
  RenderContext& canvas = cell.context();
  const Rect bounds{0, 0, static_cast<double>(canvas.width()), static_cast<double>(canvas.height())};
  auto context = pdf_interpret::InterpreterContext::with_state(
      cell_matrix, bounds, pattern.cache, pattern.document, pattern.settings,
      pdf_interpret::GraphicsState::make_default(cell_matrix), pattern.depth);
  const auto own_resources = pattern.stream.dict.get_dict("Resources");
  const auto resources = pdf_syntax::SyntaxResources::with_context(own_resources, pattern.resources.clone());
  Path clip;
  pdf_interpret::append_rect_path(clip, pattern.bbox);
  pdf_interpret::transform_path(clip, cell_matrix);
  canvas.push_clip(clip, pdf_interpret::FillRule::NonZero);
  if (pattern.is_colored) {
    pdf_interpret::interpret_content(content->bytes(), resources, context, cell);
  } else {
    const pdf_interpret::PlainColor& color = stroke ? pattern.stroke_color : pattern.fill_color;
    PatternStencilDevice stencil(cell, pdf_interpret::ColorPaint{color.color_space, color.components, color.alpha});
    pdf_interpret::interpret_content(content->bytes(), resources, context, stencil);
  }
  // Content with more Q than q can leave layers of its own open above the BBox clip.
  canvas.pop_all_layers();
}

}  // namespace

float cell_scale(float scale, float extent, float step) noexcept {
  const float low = 1.0F / extent;
  const float high = kMaxCellPixels / extent;
  if (!std::isnan(low)) scale = std::max(scale, low);
  if (!std::isnan(high)) scale = std::min(scale, high);
  if (std::isfinite(step) && step != 0.0F && std::abs(step) * scale > kMaxCellPixels) {
    scale = kMaxCellPixels / std::abs(step);
  }
  return scale;
}

void tiling_paint(RasterDevice& device, const TilingPattern& pattern, bool stroke) {
  RenderContext& context = device.context();
  const Matrix& p = pattern.matrix;
  const auto& box = pattern.bbox;
  const float sx =
      cell_scale(static_cast<float>(std::hypot(p[0], p[1])), static_cast<float>(box.x1 - box.x0), pattern.x_step);
  const float sy =
      cell_scale(static_cast<float>(std::hypot(p[2], p[3])), static_cast<float>(box.y1 - box.y0), pattern.y_step);
  const auto width = cell_side(pattern.x_step, sx);
  const auto height = cell_side(pattern.y_step, sy);
  // A cell with no pixels has nothing to repeat: the draw paints nothing.
  auto cell_context = width && height ? RenderContext::create(*width, *height) : nullptr;
  if (!cell_context) {
    context.set_solid_paint({0, 0, 0, 0});
    return;
  }
  const Matrix cell_matrix{sx, 0, 0, sy, -sx * box.x0, -sy * box.y0};
  RasterDevice cell(std::move(cell_context), device.glyph_cache(), true);
  cell.set_shading_band_rows(device.shading_band_rows());
  draw_cell(cell, pattern, cell_matrix, stroke);
  SharedSurface image = cell.context().finished_surface();
  const auto to_pattern = pdf_interpret::invert(cell_matrix);
  if (!image || !to_pattern) {
    context.set_solid_paint({0, 0, 0, 0});
    return;
  }
  context.set_image_paint(
      ImagePaint{std::move(image), pdf_interpret::multiply(*to_pattern, p), true, SamplingQuality::Medium});
}

}  // namespace quirelet::pdf_raster
