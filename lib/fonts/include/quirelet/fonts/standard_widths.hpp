#pragma once
// The advances that readers give a simple font without a Widths table: the standard font its
// BaseFont names or resembles, each code's glyph name from the font's encoding, and that glyph's
// width in the core metrics. Text rewritten in place must advance exactly as the page is drawn.
#include <array>
#include <optional>

#include "quirelet/cos/document.hpp"

namespace quirelet::fonts {

// Per code 0..255, in text space at size 1; a code whose glyph the metrics lack gives none.
using StandardCodeWidths = std::array<std::optional<double>, 256>;

// The widths of a simple font dictionary (Type1, MMType1 or TrueType) that has no Widths array;
// none for any other font.
[[nodiscard]] std::optional<StandardCodeWidths> standard_code_widths(const cos::CosDocument& document,
                                                                     const cos::CosDictionary& font);

}  // namespace quirelet::fonts
