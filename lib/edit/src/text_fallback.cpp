/*
 * Builds a Type 3 font that draws a replacement text with a Japanese fallback face, and enters it
 * in the given font resources. replace_text_with_fallback_font collects the distinct characters,
 * picks one face for all of them, has the font built in the document and returns its resource
 * name, glyphs and face family. font_resources is changed only after the build has succeeded.
 */
#include "quirelet/edit/text_fallback.hpp"

#include <algorithm>
#include <cstdio>

#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/glyph_outline.hpp"
#include "quirelet/fonts/japanese_faces.hpp"

namespace quirelet::edit {
namespace {

// Used both when there is no candidate face and when the font builder reports the face as
// unavailable.
constexpr std::string_view kMissingFace =
    "this text needs Vellumor's Japanese fallback font, which this build doesn't include (official releases do; "
    "to build it in, set ORVANE_FONTS_DIR to a orvane-fonts checkout)";

// Four hex digits are the minimum, not the limit: "A" gives U+0041, and a character beyond the
// first plane gives five or six.
std::string code_point_name(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<std::uint32_t>(c));
  return buffer;
}

std::string outline_error_text(fonts::GlyphOutlineError error, char32_t c) {
  switch (error) {
    case fonts::GlyphOutlineError::FontUnavailable: return std::string(kMissingFace);
    case fonts::GlyphOutlineError::TooComplex:
      return "Japanese fallback glyph " + code_point_name(c) + " is too complex";
    // Leaves the switch for the message after it, so a missing glyph is reported with its code
    // point.
    case fonts::GlyphOutlineError::NoGlyph: break;
  }
  return "no fallback font has a glyph for " + code_point_name(c);
}

}  // namespace

std::expected<FallbackFont, EditError> replace_text_with_fallback_font(cos::CosDocument& document,
                                                                       cos::CosDictionary& font_resources,
                                                                       std::string_view text,
                                                                       fonts::FontFamilyClass family_class, bool bold) {
  const auto candidates = fonts::choose_fallback_face(family_class == fonts::FontFamilyClass::Serif, bold);
  std::u32string chars;
  bool too_many = false;
  // Keeps each character once, in order of first use; repeats do not count towards the limit.
  // Exactly kMaxFallbackCharacters distinct characters are accepted, and one more sets too_many,
  // after which the callback does nothing.
  base::for_each_code_point(text, [&](char32_t c) {
    if (too_many || chars.find(c) != std::u32string::npos) return;
    if (chars.size() >= kMaxFallbackCharacters)
      too_many = true;
    else
      chars.push_back(c);
  });
  if (too_many) return std::unexpected(EditError::message("Japanese replacement has too many unique characters"));
  if (chars.empty()) return std::unexpected(EditError::message("replacement text is empty"));
  if (candidates.empty()) return std::unexpected(EditError::message(std::string(kMissingFace)));
  // The first face that has every glyph; the first face when none has (its missing glyph is the
  // error then).
  const std::vector<fonts::FallbackFace> faces = fonts::open_fallback_faces(candidates);
  const auto full = std::ranges::find_if(faces, [&](const fonts::FallbackFace& face) {
    return std::ranges::all_of(chars, [&](char32_t c) { return fonts::face_draws(face, c); });
  });
  // An index into faces, because the builder takes the face of each character by position. All
  // characters get the same one, so the text is not mixed from several faces.
  const std::size_t chosen = full == faces.end() ? 0 : static_cast<std::size_t>(full - faces.begin());
  std::vector<fonts::FallbackCharacter> characters;
  for (const char32_t c : chars) characters.push_back({c, chosen});
  auto built = fonts::build_type3_fallback_font(document, faces, characters, "QZJapanese");
  if (!built)
    return std::unexpected(EditError::message(outline_error_text(built.error().error, built.error().character)));

  std::string resource = "QZJp";
  // Tries QZJp, then QZJp1, QZJp2 and so on until a name is free, so that a font already in the
  // resources is not overwritten.
  for (int n = 1; font_resources.contains(resource); ++n) resource = "QZJp" + std::to_string(n);
  font_resources.set(resource, std::move(built->font));
  FallbackFont result;
  result.resource_name = std::move(resource);
  result.glyphs = std::move(built->glyphs);
  result.face_name = faces[chosen].face->family;
  return result;
}

}  // namespace quirelet::edit
