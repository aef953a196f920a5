#pragma once
// Which glyph of a font draws a character code, and which Unicode text a code stands for in
// text extraction. Lookups never fail: glyph 0 (the font's .notdef) or no text when nothing
// matches. The memos of the records (TrueType code glyphs, standard-font glyph codes, Type 3
// glyph ids) fill while the owning worker thread draws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// One or more Unicode scalar values.
using UnicodeText = std::u32string;

// The CID of a code in a Type 0 font: the first of the code lengths 1 to 4 that its encoding
// CMap maps.
[[nodiscard]] std::optional<std::uint32_t> type0_cid_for_code(const Type0Font& font, std::uint32_t code);
[[nodiscard]] std::uint32_t type0_glyph_for_code(const Type0Font& font, std::uint32_t code);
[[nodiscard]] std::uint32_t type3_glyph_for_code(const Type3Font& font, std::uint32_t code);
[[nodiscard]] std::uint32_t type1_glyph_for_code(const Type1Font& font, std::uint32_t code);
[[nodiscard]] std::uint32_t truetype_glyph_for_code(const TrueTypeFont::Embedded& font, std::uint32_t code);
[[nodiscard]] std::uint32_t standard_glyph_for_code(const StandardFontRecord& record, std::uint32_t code);

// The glyph name of a code in a TrueType font: its Differences entry, the base encoding's
// name, else StandardEncoding's.
[[nodiscard]] std::optional<std::string> truetype_glyph_name(const TrueTypeFont::Embedded& font, std::uint8_t code);
// "g" and a decimal glyph id (an optional "+" first, at most 4294967295).
[[nodiscard]] std::optional<std::uint32_t> parse_g_glyph_name(std::string_view name) noexcept;

// Text extraction for Type 1, TrueType and Type 0 fonts; nothing for a Type 3 font.
[[nodiscard]] std::optional<UnicodeText> glyph_unicode(const RenderFont& font, std::uint32_t code);
[[nodiscard]] std::optional<UnicodeText> type3_glyph_unicode(const Type3Font& font, std::uint32_t code);

}  // namespace quirelet::pdf_interpret
