#pragma once
// A FreeType face with the library instance it was opened in. Each face has its own library so
// that faces on different threads never share FreeType state; a face that several threads can
// reach (through a shared blob) is used under its lock.
#include <ft2build.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include FT_FREETYPE_H

namespace quirelet::pdf_interpret {

class FreeTypeFace {
 public:
  // Opens face `face_index` of `bytes`, which must outlive the face; nothing on any failure.
  [[nodiscard]] static std::unique_ptr<FreeTypeFace> open(std::span<const std::uint8_t> bytes,
                                                          std::uint32_t face_index);

  [[nodiscard]] FT_Face get() const noexcept { return face_.get(); }
  [[nodiscard]] std::mutex& mutex() const noexcept { return mutex_; }
  // The driver's format name ("CFF", "TrueType", "Type 1", ...).
  [[nodiscard]] const char* format() const noexcept;
  // The program's name for `glyph` (takes the lock); nothing for a face without glyph names, a
  // glyph without one, or a name that is not valid UTF-8.
  [[nodiscard]] std::optional<std::string> glyph_name(std::uint32_t glyph) const;
  // The glyph the program's own encoding gives `code`: the library presents a CFF or Type 1
  // program's encoding as its Adobe-platform charmap. Nothing without that charmap or for an
  // unencoded code. The 256 answers are read once (under the lock), as text asks for one
  // per glyph shown.
  [[nodiscard]] std::optional<std::uint32_t> builtin_glyph_for_code(std::uint8_t code) const;

 private:
  struct LibraryDeleter {
    void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
  };
  struct FaceDeleter {
    void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
  };
  // Declared first so that it is destroyed after the face.
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
  mutable std::mutex mutex_;
  mutable std::once_flag builtin_once_;
  mutable std::array<std::uint32_t, 256> builtin_glyphs_{};  // 0 for an unencoded code
};

}  // namespace quirelet::pdf_interpret
