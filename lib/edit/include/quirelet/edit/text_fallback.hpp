#pragma once
// Text that neither the page's font nor a standard font can show is drawn in a compiled-in
// Japanese face, as a Type3 font (made by the fonts library) whose glyph procedures are the
// face's outlines filled, one byte per distinct character, with a ToUnicode map so the text
// stays searchable.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/fonts/type3_fallback.hpp"

namespace quirelet::edit {

using fonts::encode_text_with_table;
using fonts::FallbackGlyph;
using fonts::format_glyph_number;
using fonts::kMaxFallbackCharacters;

struct FallbackFont {
  std::string resource_name;
  std::vector<FallbackGlyph> glyphs;  // in code order
  std::string_view face_name;
};

// Adds the glyph procedures, the ToUnicode map and the descriptor to the document and the Type3
// font to `font_resources` under "QZJp" (or the first free "QZJp<n>"). Every glyph comes from
// one face: the first of the family's faces that has them all.
[[nodiscard]] std::expected<FallbackFont, EditError> replace_text_with_fallback_font(
    cos::CosDocument& document, cos::CosDictionary& font_resources, std::string_view text,
    fonts::FontFamilyClass family_class, bool bold);

}  // namespace quirelet::edit
