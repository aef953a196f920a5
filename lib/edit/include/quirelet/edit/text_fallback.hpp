#pragma once
// Text that neither the page's font nor a standard font can show is drawn in a compiled-in
// Japanese face, as a Type3 font whose glyph procedures are the face's outlines filled, one byte
// per distinct character, with a ToUnicode map so the text stays searchable.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {

struct FallbackGlyph {
  char32_t character = 0;
  std::uint8_t code = 0;  // 1 to 240
  double advance = 0;     // em
};

struct FallbackFont {
  std::string resource_name;
  std::vector<FallbackGlyph> glyphs;  // in code order
  std::string_view face_name;
};

inline constexpr std::size_t kMaxFallbackCharacters = 240;

// Adds the glyph procedures, the ToUnicode map and the descriptor to the document and the Type3
// font to `font_resources` under "QZJp" (or the first free "QZJp<n>").
[[nodiscard]] std::expected<FallbackFont, EditError> replace_text_with_fallback_font(
    cos::CosDocument& document, cos::CosDictionary& font_resources, std::string_view text,
    fonts::FontFamilyClass family_class, bool bold);

// One byte per character from the table; none when a character has no entry.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_text_with_table(const std::vector<FallbackGlyph>& glyphs,
                                                                              std::string_view text);

// No decimals for whole values, else four with trailing zeros and point cut.
[[nodiscard]] std::string format_glyph_number(double value);

}  // namespace quirelet::edit
