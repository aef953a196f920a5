/*
 * Opens a font program held in memory through FreeType and answers glyph names and built-in code
 * lookups from it. Calls that touch the face take its mutex, which is not recursive, so a caller
 * must not already hold it when asking for a name or a built-in glyph.
 */
#include "freetype_face.hpp"

#include FT_FONT_FORMATS_H

#include <limits>
#include <string_view>

#include "quirelet/base/utf.hpp"

namespace quirelet::pdf_interpret {

std::unique_ptr<FreeTypeFace> FreeTypeFace::open(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
  // FreeType reads the bits above the low 16 of a face index as a named-instance selector.
  constexpr std::uint32_t kMaxFaceIndex = 0xFFFF;
  if (bytes.empty() || face_index > kMaxFaceIndex ||
      bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) {
    return nullptr;
  }
  auto face = std::make_unique<FreeTypeFace>();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  // The library is handed to its owner before the face is opened, so the failure return below
  // frees it.
  face->library_.reset(library);
  FT_Face raw = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(face_index),
                         &raw) != 0) {
    return nullptr;
  }
  face->face_.reset(raw);
  return face;
}

const char* FreeTypeFace::format() const noexcept {
  const char* name = FT_Get_Font_Format(face_.get());
  return name ? name : "";
}

std::optional<std::string> FreeTypeFace::glyph_name(std::uint32_t glyph) const {
  const std::lock_guard lock(mutex_);
  // The glyph is compared in 64 bits, so a large id is not narrowed before the test.
  if (!FT_HAS_GLYPH_NAMES(face_.get()) || glyph >= static_cast<std::uint64_t>(face_->num_glyphs)) return std::nullopt;
  char name[256];
  if (FT_Get_Glyph_Name(face_.get(), glyph, name, sizeof name) != 0 || name[0] == '\0') return std::nullopt;
  const std::string_view text(name);
  if (!base::is_valid_utf8({reinterpret_cast<const std::uint8_t*>(name), text.size()})) return std::nullopt;
  return std::string(text);
}

std::optional<std::uint32_t> FreeTypeFace::builtin_glyph_for_code(std::uint8_t code) const {
  // The table is filled once and only read afterwards, so later lookups need no lock. If no
  // charmap fits or selecting it fails, the table stays all zero for good.
  std::call_once(builtin_once_, [this] {
    const std::lock_guard lock(mutex_);
    FT_Face face = face_.get();
    constexpr FT_UShort kAdobePlatform = 7;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->platform_id != kAdobePlatform) continue;
      if (FT_Set_Charmap(face, face->charmaps[i]) != 0) return;
      for (std::uint32_t c = 0; c < builtin_glyphs_.size(); ++c) builtin_glyphs_[c] = FT_Get_Char_Index(face, c);
      // Only the first Adobe-platform charmap is read.
      return;
    }
  });
  const std::uint32_t glyph = builtin_glyphs_[code];
  if (glyph == 0) return std::nullopt;
  return glyph;
}

}  // namespace quirelet::pdf_interpret
