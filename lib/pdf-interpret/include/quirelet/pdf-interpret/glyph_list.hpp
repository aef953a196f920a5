#pragma once
// The glyph-name table (Adobe Glyph List names and TeX glyph names, each with the Unicode text
// it stands for) and its reverse, fixed at build time.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quirelet::pdf_interpret {

// The Unicode text of a glyph name (exact bytes): one character for most names, two to four
// for ligatures and pointed letters; nothing for a name not in the table.
[[nodiscard]] std::optional<std::u32string_view> glyph_list_text(std::string_view name) noexcept;
// The one glyph name chosen for a Unicode value that some name stands for alone (never a TeX
// name); nothing for other values.
[[nodiscard]] std::optional<std::string_view> glyph_list_name(char32_t value) noexcept;

// The character of a ZapfDingbats glyph name (a1 to a191, as the font's built-in encoding names
// them): a20 gives U+2714, a71 U+25CF; nothing for any other name.
[[nodiscard]] std::optional<char32_t> dingbats_glyph_unicode(std::string_view name) noexcept;

// The first character of the name's table entry, else the uniXXXX / uXXXX reading, else the
// character of a ZapfDingbats glyph name.
[[nodiscard]] std::optional<char32_t> glyph_name_to_unicode(std::string_view name) noexcept;
// "uni" or "u" followed by hexadecimal digits (an optional "+" first) naming a Unicode scalar
// value: uni20AC and u1F600 give U+20AC and U+1F600; uniD800 gives nothing.
[[nodiscard]] std::optional<char32_t> parse_uni_glyph_name(std::string_view name) noexcept;

}  // namespace quirelet::pdf_interpret
