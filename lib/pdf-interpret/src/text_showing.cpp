/*
 * Computes where a shown glyph lands, moves the text matrix past it and packages it for drawing or
 * clipping. glyph_transform and advance_text_matrix work on the same GraphicsState, so a glyph's
 * transform has to be taken before the advance. prepare_glyph yields a Type 3 capture or an
 * OutlineGlyph, and only the latter can add to the text clip.
 */
#include "quirelet/pdf-interpret/text_showing.hpp"

#include <algorithm>

namespace quirelet::pdf_interpret {

Matrix glyph_transform(const GraphicsState& state, double vx, double vy) noexcept {
  const double fs = state.font_size;
  const double h = static_cast<double>(state.horizontal_scaling) / 100.0;
  const double rise = state.rise;
  const Matrix& tm = state.text_matrix;
  Matrix g{0.001 * fs * h * tm[0], 0.001 * fs * h * tm[1], 0.001 * fs * tm[2], 0.001 * fs * tm[3], 0, 0};
  // The offset (vx, vy) is in glyph units and goes through the scaled matrix, while rise is
  // already in text space and uses the text matrix directly. At font size 12 with an identity
  // matrix, vx = 500 shifts by 500 * 0.012 = 6.
  g[4] = vx * g[0] + vy * g[2] + rise * tm[2] + tm[4];
  g[5] = vx * g[1] + vy * g[3] + rise * tm[3] + tm[5];
  return g;
}

void advance_text_matrix(GraphicsState& state, const RenderFont& font, std::uint32_t code,
                         std::size_t length) noexcept {
  const float fs = state.font_size;
  const float tc = state.char_spacing;
  const float h = state.horizontal_scaling / 100.0F;
  // Word spacing belongs to the single-byte space only, also in fonts with longer codes.
  const float tw = (length == 1 && code == 32) ? state.word_spacing : 0.0F;
  const auto advance = font.advance_width(code);
  float tx = 0;
  float ty = 0;
  // Only vertical Type 0 fonts advance along y, and horizontal scaling does not apply to them.
  if (font.font_kind() == FontKind::Type0 && !font.is_horizontal()) {
    ty = static_cast<float>(advance[1]) / 1000.0F * fs + tc + tw;
  } else {
    float w = static_cast<float>(advance[0]);
    if (const auto* type3 = std::get_if<std::shared_ptr<Type3Font>>(&font.kind); type3 && *type3) {
      // Type 3 widths are in the font's own glyph space; the factor 1000 cancels the division
      // below. Width 50 with matrix[0] = 0.01 gives 500, or half the font size.
      w = w * static_cast<float>((*type3)->matrix[0]) * 1000.0F;
    }
    tx = (w / 1000.0F * fs + tc + tw) * h;
  }
  Matrix& tm = state.text_matrix;
  const double dx = tx;
  const double dy = ty;
  tm[4] += dx * tm[0] + dy * tm[2];
  tm[5] += dx * tm[1] + dy * tm[3];
}

std::uint32_t glyph_for_code(const RenderFont& font, std::uint32_t code) {
  return font.glyph_for_code(code);
}

std::optional<Path> glyph_outline(const OutlineGlyph& glyph) {
  Path path = glyph.font.glyph_outline(glyph.glyph_id, glyph.code);
  if (path.empty()) return std::nullopt;
  return path;
}

Glyph prepare_glyph(const InterpreterContext& context, const pdf_syntax::SyntaxResources& resources,
                    const RenderFont& font, std::uint32_t glyph_id, std::uint32_t code) {
  if (const auto* type3 = std::get_if<std::shared_ptr<Type3Font>>(&font.kind)) {
    auto capture = std::make_shared<Type3Glyph>();
    capture->state = context.top().clone();
    capture->resources = resources.clone();
    capture->cache = context.cache;
    capture->settings = context.settings;
    capture->xref = context.xref;
    // One level deeper than the current context, so nested Type 3 glyphs can be counted.
    capture->depth = context.depth + 1;
    capture->glyph_id = glyph_id;
    capture->code = code;
    capture->font = *type3;
    return Glyph(std::shared_ptr<const Type3Glyph>(std::move(capture)));
  }
  return Glyph(OutlineGlyph{font.font_kind(), font, glyph_id, code});
}

void add_glyph_to_text_clip(InterpreterContext& context, const Glyph& glyph, const Matrix& transform) {
  const auto* outline_glyph = std::get_if<OutlineGlyph>(&glyph);
  if (outline_glyph == nullptr) return;
  const std::optional<Path> outline = glyph_outline(*outline_glyph);
  if (!outline) return;
  add_outline_to_text_clip(context.top().text_clip, *outline, transform);
}

// A font with fallback set takes only bytes below 0x80; a single 0xE9 rejects the whole text, and
// empty text passes.
bool drawable_with(const RenderFont& font, std::span<const std::uint8_t> text) noexcept {
  return !font.fallback || std::ranges::none_of(text, [](std::uint8_t b) { return b >= 0x80; });
}

}  // namespace quirelet::pdf_interpret
