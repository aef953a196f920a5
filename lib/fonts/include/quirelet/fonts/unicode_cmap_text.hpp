#pragma once
// Text for a composite (Type0) font whose encoding is one of the predefined Unicode CMaps: the
// form read from the CMap's name, the bytes a text becomes in it, and East Asian widths for
// measuring and breaking field text written in such a font.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::fonts {

enum class UnicodeCmapForm : std::uint8_t { Ucs2 = 0, Utf16 = 1, Utf8 = 2, Utf32 = 3 };

// The form a horizontal Unicode CMap's name gives ("UniJIS-UCS2-H" gives Ucs2); none for any
// other name, vertical ones included.
[[nodiscard]] std::optional<UnicodeCmapForm> unicode_cmap_form(std::string_view name);

// The codes of `text` in the form: a tab is written as a space; Ucs2 writes a character above
// U+FFFF as "?".
[[nodiscard]] std::vector<std::uint8_t> encode_unicode_cmap_text(std::string_view text, UnicodeCmapForm form);

// The width of `text` at `font_size`: half the size for half-width forms, the whole size for wide
// characters, the standard table's width for the others.
[[nodiscard]] double cjk_text_width(std::string_view text, double font_size);

// The lines of wrap_text_lines, measured with cjk_text_width when a form is given.
[[nodiscard]] std::vector<std::string> wrap_text_lines_cjk(std::string_view text, double font_size, double max_width,
                                                           std::optional<UnicodeCmapForm> form);

}  // namespace quirelet::fonts
