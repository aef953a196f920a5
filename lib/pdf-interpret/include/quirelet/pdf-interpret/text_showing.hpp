#pragma once
// Showing one string operand: each character code becomes a glyph on the device, in the render
// mode of the top state, and the text matrix moves past it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/context_painting.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"

namespace quirelet::pdf_interpret {

// The matrix from a glyph's 1000-unit em to user space for the top state's font size,
// horizontal scaling, rise and text matrix, with the glyph origin shifted by (vx, vy).
[[nodiscard]] Matrix glyph_transform(const GraphicsState& state, double vx, double vy) noexcept;
// Moves the text matrix past `code` (`length` bytes long) by the font's advance, character
// spacing and, for the one-byte code 32, word spacing.
void advance_text_matrix(GraphicsState& state, const RenderFont& font, std::uint32_t code, std::size_t length) noexcept;
// The glyph a code selects in `font`.
[[nodiscard]] std::uint32_t glyph_for_code(const RenderFont& font, std::uint32_t code);
// The outline of an outline glyph in its 1000-unit em; none when the glyph has no outline, so
// clipping render modes then add nothing to the text clip.
[[nodiscard]] std::optional<Path> glyph_outline(const OutlineGlyph& glyph);
// The glyph the device receives for a code: an outline glyph, or for a Type 3 font a capture of
// everything its glyph procedure needs to run later.
[[nodiscard]] Glyph prepare_glyph(const InterpreterContext& context, const pdf_syntax::SyntaxResources& resources,
                                  const RenderFont& font, std::uint32_t glyph_id, std::uint32_t code);
// Appends an outline glyph's outline, mapped by `transform`, to the top state's text clip;
// nothing for a Type 3 glyph or a glyph without outline.
void add_glyph_to_text_clip(InterpreterContext& context, const Glyph& glyph, const Matrix& transform);
// False when the default font stands in for another and the string holds a byte of 0x80 or
// above: its codes would pick arbitrary glyphs, so the string is only advanced over.
[[nodiscard]] bool drawable_with(const RenderFont& font, std::span<const std::uint8_t> text) noexcept;

template <ContentDevice Device>
void InterpreterContext::show_text(Device& device, const pdf_syntax::SyntaxResources& resources,
                                   std::span<const std::uint8_t> text) {
  if (!top().font) return;
  const RenderFont font = *top().font;  // the state may change font while glyphs are captured
  const bool drawable = drawable_with(font, text);
  std::size_t position = 0;
  while (position < text.size()) {
    auto [code, length] = font.read_code(text, position);
    length = std::max<std::size_t>(length, 1);
    if (drawable && visible()) {
      GraphicsState& state = top();
      const auto origin = font.vertical_origin(code);
      const Matrix g = glyph_transform(state, origin[0], origin[1]);
      const Glyph glyph = prepare_glyph(*this, resources, font, glyph_for_code(font, code), code);
      device.set_soft_mask(state.soft_mask);
      device.set_blend_mode(state.blend_mode);
      const StrokeProps props = stroke_props(state);
      const std::uint8_t mode = state.render_mode;
      if (mode >= 4) add_glyph_to_text_clip(*this, glyph, g);
      if (mode == 0 || mode == 2 || mode == 4 || mode == 6) {
        device.fill_glyph(glyph, state.ctm, g, current_paint(false));
      }
      if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
        device.stroke_glyph(glyph, state.ctm, g, props, current_paint(true));
      }
      if (mode == 3) device.invisible_glyph(glyph, state.ctm, g, current_paint(false));
    }
    advance_text_matrix(top(), font, code, length);
    position += length;
  }
}

}  // namespace quirelet::pdf_interpret
