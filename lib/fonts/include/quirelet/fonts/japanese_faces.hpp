#pragma once
// The Japanese faces compiled into the program: drawn where a page's text has no usable font
// of its own, by the renderer's font substitution and by text editing.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::fonts {

// One compiled-in face. Every field refers to static data of the program.
struct JapaneseFallbackFont {
  std::string_view family;
  std::string_view style;
  std::span<const std::string_view> scripts;  // ISO 15924 codes ("Jpan", "Latn")
  std::span<const std::uint8_t> data;         // the whole TrueType file

  [[nodiscard]] bool covers(std::string_view script) const noexcept;
};

// The faces in table order: "Shippori Mincho" Regular, "BIZ UDPGothic" Regular and Bold,
// "BIZ UDMincho" Regular. The order matters to every choice made from it. A function rather
// than a table constant: the compiled-in bytes' extent is known only once the program is loaded,
// so a namespace-scope table would be filled in an unspecified order against other static data.
[[nodiscard]] std::span<const JapaneseFallbackFont> builtin_japanese_faces() noexcept;

// Faces of `table` in order of preference for the serif and bold wishes, each once: without
// serif the BIZ UDPGothic face of that weight and then its Regular; then Shippori Mincho and
// BIZ UDMincho Regular; then every Japanese Regular face and every Japanese face in table order.
[[nodiscard]] std::vector<const JapaneseFallbackFont*> choose_fallback_face(
    bool serif, bool bold, std::span<const JapaneseFallbackFont> table = builtin_japanese_faces());

// The Japanese faces of `table` in table order, BIZ UDPGothic's first: the renderer's list for a
// sans face.
[[nodiscard]] std::vector<const JapaneseFallbackFont*> japanese_sans_first_faces(
    std::span<const JapaneseFallbackFont> table = builtin_japanese_faces());

// The faces the window program adds behind its interface fonts: those for Chinese or Japanese,
// the preferred script's first ("Hans" when Simplified Chinese is preferred, "Jpan" otherwise),
// and among equals BIZ UDPGothic before the others, in table order otherwise.
[[nodiscard]] std::vector<const JapaneseFallbackFont*> ui_cjk_face(
    bool prefer_simplified_chinese, std::span<const JapaneseFallbackFont> table = builtin_japanese_faces());

// The compiled-in face of wide coverage, DejaVu Sans Book: Latin, Greek, Cyrillic, IPA letters,
// Armenian, Hebrew, Georgian and more, but no Chinese or Japanese. Form field text that the
// field's own font cannot write is drawn from it before the Japanese faces.
[[nodiscard]] const JapaneseFallbackFont& builtin_unicode_face() noexcept;

// The program bytes of a face as shared bytes. A compiled-in program is wrapped once, on first
// use, and that one buffer is shared by every caller afterwards; the data of any other face
// is copied into a buffer of its own.
[[nodiscard]] base::SharedBytes face_program(const JapaneseFallbackFont& face);

}  // namespace quirelet::fonts
