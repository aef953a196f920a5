#pragma once
// What the current fill or stroke paints with, as the drawing devices ask for it, and the
// accumulation of clipping glyph outlines into the text clip.
#include <memory>
#include <span>
#include <variant>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"

namespace quirelet::pdf_interpret {

struct Pattern;

struct ColorPaint {
  SharedColorSpace color_space;
  ColorComponents components;
  float alpha = 1.0F;
};

// A colour, or a pattern owned by the paint (a copy whose matrix is already in the space of
// the page or form being drawn).
using Paint = std::variant<ColorPaint, std::shared_ptr<Pattern>>;

// Appends a glyph outline, mapped by `transform` to device space, to `text_clip`; an outline
// without any segment (nothing but moves, and closes that close nothing) adds nothing. Type 3
// glyphs have no outline and are not passed.
void add_outline_to_text_clip(Path& text_clip, std::span<const PathElement> outline, const Matrix& transform);

}  // namespace quirelet::pdf_interpret
