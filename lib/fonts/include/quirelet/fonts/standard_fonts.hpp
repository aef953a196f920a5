#pragma once
// Text services for the standard Type 1 fonts that appearance writers use in place of real
// font metrics: WinAnsi codes, one compact Helvetica-like width table, line breaking and PDF
// literal strings. Pure functions without state.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::fonts {

// The family class a font name is sorted into.
enum class FontFamilyClass : std::uint8_t { Sans = 0, Serif = 1, Monospace = 2 };

// The WinAnsiEncoding byte of a character, or none.
[[nodiscard]] std::optional<std::uint8_t> winansi_code_for_char(char32_t c) noexcept;

// One WinAnsi byte per character: a tab becomes a space, a character without a code "?".
[[nodiscard]] std::vector<std::uint8_t> encode_single_byte_text(std::string_view text);

// The width of `text` at `font_size` from the built-in table, in text-space units.
[[nodiscard]] double standard_font_text_width(std::string_view text, double font_size) noexcept;

// `text` broken into lines no wider than `max_width` at `font_size`: line feeds and carriage
// returns end lines, words move whole, a word wider than a line is broken between characters.
[[nodiscard]] std::vector<std::string> wrap_text_lines(std::string_view text, double font_size, double max_width);

// The width of a text at a font size, for wrapping text whose fonts are not only the table's.
using TextWidth = std::function<double(std::string_view text, double font_size)>;
// The same breaking with every width measured by `width`.
[[nodiscard]] std::vector<std::string> wrap_text_lines(std::string_view text, double font_size, double max_width,
                                                       const TextWidth& width);

// The bytes as a complete PDF literal string, parentheses included.
[[nodiscard]] std::vector<std::uint8_t> pdf_literal_string(std::span<const std::uint8_t> bytes);

// The standard-14 base font name of a family with the given weight and slant.
[[nodiscard]] std::string_view standard_font_base_name(FontFamilyClass family, bool bold, bool italic) noexcept;

// `text` without its trailing semicolons.
[[nodiscard]] std::string_view trim_trailing_semicolons(std::string_view text) noexcept;

}  // namespace quirelet::fonts
