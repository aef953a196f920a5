#pragma once
// Advances of character codes in 1/1000 text space, before font size, spacing and horizontal
// scaling. Simple fonts: the Widths table decides whenever the dictionary has one (its
// MissingWidth for codes it leaves out); only without it do the program's metrics or the
// standard metrics answer. Type 0 fonts: W / W2 by CID, else DW / DW2.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// The glyph name of `code` in a font with an embedded Type 1 program: the Differences entry,
// else the base encoding's name, else the name of the glyph the program's own Encoding gives.
[[nodiscard]] std::optional<std::string> type1_glyph_name(const Type1Font::Type1& program, std::uint8_t code);
// Without a width table: the standard width of the code's glyph name in the matched standard
// font; nothing without a match, a name or a width (the program's own widths are not used).
[[nodiscard]] std::optional<float> type1_program_advance_width(const Type1Font::Type1& program, std::uint8_t code);
// Without a width table: the advance of `glyph` (the glyph lookup's choice for `code`) from the
// program's metrics; 0 for a glyph without one.
[[nodiscard]] float embedded_truetype_advance_width(const TrueTypeFont::Embedded& font, std::uint8_t code,
                                                    std::uint32_t glyph);
// The standard-font width of the code's glyph name in the record's standard font; nothing
// without a name or a width. The record's width table is not consulted.
[[nodiscard]] std::optional<float> standard_glyph_width(const StandardFontRecord& record, std::uint8_t code);

// By program: CFF and Type 1 programs through the standard match only, standard records
// through their standard font. Nothing when no width is known.
[[nodiscard]] std::optional<float> type1_advance_width(const Type1Font& font, std::uint8_t code);
// Embedded programs through glyph lookup and the program's metrics, fallbacks through the
// standard metrics; 0 when no width is known.
[[nodiscard]] float truetype_advance_width(const TrueTypeFont& font, std::uint8_t code);
// (dx, dy) of the code's CID (0 when the encoding CMap does not map the code): horizontally the
// W width or DW, vertically the W2 w1y or that of DW2.
[[nodiscard]] std::array<double, 2> cid_advance(const Type0Font& font, std::uint32_t code);

}  // namespace quirelet::pdf_interpret
