#pragma once
// Glyph drawing and advances through a FreeType face, all in a 1000-unit em: the face is set to
// 1000 pixels per em, so the library applies units per em and any font matrix itself.
#include <cstdint>
#include <optional>

#include "freetype_face.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

// A charstring program (CFF or Type 1) drawn unhinted through the glyph pen, so contours are
// closed the way the pen closes them. Empty when the glyph cannot be drawn.
[[nodiscard]] Path draw_charstring_glyph(const FreeTypeFace& face, std::uint32_t glyph);
// An OpenType / TrueType glyph in floats with its quadratic segments kept; hinted only when the
// library reports the face as needing its bytecode to assemble glyphs. Segments arriving before
// the first move are dropped. Empty when the glyph cannot be drawn.
[[nodiscard]] Path draw_sfnt_glyph(const FreeTypeFace& face, std::uint32_t glyph);
// The horizontal advance of `glyph` in a 1000-unit em; nothing for a glyph out of range or
// without metrics.
[[nodiscard]] std::optional<float> advance_in_thousandths(const FreeTypeFace& face, std::uint32_t glyph);

}  // namespace quirelet::pdf_interpret
