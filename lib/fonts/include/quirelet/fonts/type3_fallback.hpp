#pragma once
// Text that no PDF font at hand can show is drawn in compiled-in faces, as a Type3 font whose
// glyph procedures are the faces' outlines filled, one byte per distinct character, with a
// ToUnicode map so the text stays searchable. Text editing and the form field appearance writer
// both make their fallback fonts here.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/fonts/glyph_outline.hpp"
#include "quirelet/fonts/japanese_faces.hpp"

namespace quirelet::fonts {

struct FallbackGlyph {
  char32_t character = 0;
  std::uint8_t code = 0;  // 1 to 240
  double advance = 0;     // em
};

// One font holds at most this many characters: the codes 1 to 240.
inline constexpr std::size_t kMaxFallbackCharacters = 240;

// A face glyphs may be taken from, opened once; none when its program does not open.
struct FallbackFace {
  const JapaneseFallbackFont* face = nullptr;
  std::optional<OutlineFace> outline;
};
[[nodiscard]] std::vector<FallbackFace> open_fallback_faces(std::span<const JapaneseFallbackFont* const> faces);

// Whether the face gives the character an outline the fallback font can draw.
[[nodiscard]] bool face_draws(const FallbackFace& face, char32_t c);

// A character and the face, an index into the faces, that draws it.
struct FallbackCharacter {
  char32_t character = 0;
  std::size_t face = 0;
};

struct Type3FallbackFont {
  cos::CosObject font;                // the font dictionary, for a resource dictionary
  std::vector<FallbackGlyph> glyphs;  // in code order
};

// Why a character could not be drawn.
struct FallbackGlyphFailure {
  GlyphOutlineError error = GlyphOutlineError::NoGlyph;
  char32_t character = 0;
};

// Adds the glyph procedures, the ToUnicode map and the descriptor (named after the face of the
// first character) to the document and gives the font, its /Name being `name`. At most
// kMaxFallbackCharacters characters, each once, at least one.
[[nodiscard]] std::expected<Type3FallbackFont, FallbackGlyphFailure> build_type3_fallback_font(
    cos::CosDocument& document, std::span<const FallbackFace> faces, std::span<const FallbackCharacter> characters,
    std::string_view name);

// One byte per character from the table; none when a character has no entry.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_text_with_table(std::span<const FallbackGlyph> glyphs,
                                                                              std::string_view text);

// A code of a one-byte font and the text, in UTF-8, it stands for.
struct ByteCodeText {
  std::uint8_t code = 0;
  std::string text;
};
// The ToUnicode CMap of a one-byte font with the codes 01 to FF; codes without text are left out.
[[nodiscard]] std::string one_byte_to_unicode_cmap(std::span<const ByteCodeText> entries);

// No decimals for whole values, else four with trailing zeros and point cut.
[[nodiscard]] std::string format_glyph_number(double value);

}  // namespace quirelet::fonts
