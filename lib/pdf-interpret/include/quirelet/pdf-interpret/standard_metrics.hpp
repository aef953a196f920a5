#pragma once
// The advance widths of the fourteen standard fonts by glyph name (Adobe's Core 14 metrics).
#include <optional>
#include <string_view>

#include "quirelet/pdf-interpret/standard_fonts.hpp"

namespace quirelet::pdf_interpret {

// In 1/1000 em. ".notdef" is 250 in every standard font, "nbspace" reads as "space" and
// "sfthyphen" as "hyphen"; a name the font's metrics lack gives nothing.
[[nodiscard]] std::optional<float> standard_advance_width(StandardFont font, std::string_view name) noexcept;

}  // namespace quirelet::pdf_interpret
