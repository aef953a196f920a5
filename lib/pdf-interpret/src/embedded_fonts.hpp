#pragma once
// The standard-font programs compiled into the library by embed_standard_fonts.cmake.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::pdf_interpret {

// The program of standard font number `index` (0..13, in the order of StandardFont); empty
// beyond.
[[nodiscard]] std::span<const std::uint8_t> embedded_standard_font_program(std::size_t index) noexcept;

}  // namespace quirelet::pdf_interpret
