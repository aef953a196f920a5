#pragma once
// The glyph name of a code in the simple-font records: the Differences entry first, then the
// base encoding, then (by record) the standard fonts' own encodings or the program's.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

[[nodiscard]] std::optional<std::string> standard_glyph_name(const StandardFontRecord& record, std::uint8_t code);
[[nodiscard]] std::optional<std::string> cff_glyph_name(const Type1Font::Cff& program, std::uint8_t code);

}  // namespace quirelet::pdf_interpret
