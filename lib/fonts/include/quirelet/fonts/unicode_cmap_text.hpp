#pragma once
// Text for a composite (Type0) font whose encoding is one of the predefined Unicode CMaps: the
// code mode read from the CMap's name, the bytes a text becomes in it, and East Asian widths for
// measuring and breaking field text written in such a font.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::fonts {

enum class TextCodeMode : std::uint8_t { Ucs2 = 0, Utf16 = 1, Utf8 = 2, Utf32 = 3 };

// The code mode a horizontal Unicode CMap's name gives ("UniJIS-UCS2-H" gives Ucs2); none for any
// other name, vertical ones included.
[[nodiscard]] std::optional<TextCodeMode> code_mode_from_encoding(std::string_view name);

// The codes of `text` in the mode: a tab is written as a space; Ucs2 writes a character above
// U+FFFF as "?".
[[nodiscard]] std::vector<std::uint8_t> encode_text_codes(TextCodeMode mode, std::string_view text);

// The width of `text` at `font_size`: half the size for half-width forms, the whole size for wide
// characters, the standard table's width for the others.
[[nodiscard]] double unicode_font_text_width(std::string_view text, double font_size);

// The lines of wrap_text_lines, measured with unicode_font_text_width when a mode is given.
[[nodiscard]] std::vector<std::string> wrap_field_text(std::string_view text, double font_size, double max_width,
                                                       std::optional<TextCodeMode> mode);

}  // namespace quirelet::fonts
