#pragma once
// Advances of simple fonts with embedded programs, in 1/1000 text space: the Widths table
// decides whenever the dictionary has one (its MissingWidth for codes it leaves out); only
// without it do the program or the standard metrics answer.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// The glyph name of `code` in a font with an embedded Type 1 program: the Differences entry,
// else the base encoding's name, else the name of the glyph the program's own Encoding gives.
[[nodiscard]] std::optional<std::string> type1_program_glyph_name(const Type1Font::Type1& program, std::uint8_t code);
// Without a width table: the standard width of the code's glyph name in the matched standard
// font; nothing without a match, a name or a width (the program's own widths are not used).
[[nodiscard]] std::optional<float> type1_program_advance_width(const Type1Font::Type1& program, std::uint8_t code);
// Without a width table: the advance of `glyph` (the glyph lookup's choice for `code`) from the
// program's metrics; 0 for a glyph without one.
[[nodiscard]] float embedded_truetype_advance_width(const TrueTypeFont::Embedded& font, std::uint8_t code,
                                                    std::uint32_t glyph);

}  // namespace quirelet::pdf_interpret
