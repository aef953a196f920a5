#include "freetype_face.hpp"

#include FT_FONT_FORMATS_H

#include <limits>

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

}  // namespace quirelet::pdf_interpret
