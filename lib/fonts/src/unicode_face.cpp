// The compiled-in face of wide coverage, placed beside the Japanese faces so that whatever draws
// from those can draw from it alike.
#include <array>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/fonts/japanese_faces.hpp"

QUIRELET_EMBEDDED_FILE(quirelet_face_unicode_sans_regular)

namespace quirelet::fonts {

const JapaneseFallbackFont& builtin_unicode_face() noexcept {
  static constexpr std::array<std::string_view, 6> kScripts{"Latn", "Grek", "Cyrl", "Armn", "Hebr", "Geor"};
  static const JapaneseFallbackFont kFace{"DejaVu Sans", "Book", kScripts,
                                          QUIRELET_EMBEDDED_BYTES(quirelet_face_unicode_sans_regular)};
  return kFace;
}

}  // namespace quirelet::fonts
