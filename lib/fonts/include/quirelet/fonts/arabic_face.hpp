#pragma once
// The program's one Arabic face, when the build carries it: glyph lookup, shaping with the face's
// own layout tables (contextual forms, lam-alef and the other ligatures, mark positions) and glyph
// outlines. A build without it reports the face missing everywhere.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/fonts/glyph_outline.hpp"

namespace quirelet::fonts {

enum class ArabicFontError : std::uint8_t { FontMissing, GlyphMissing, TooComplex };

struct GlyphPlacement {
  std::uint32_t glyph = 0;
  double x = 0;  // em, from the cluster's origin
  double y = 0;
  friend bool operator==(const GlyphPlacement&, const GlyphPlacement&) = default;
};

// Glyphs that stand together for some source characters, in drawing order.
struct ShapedCluster {
  std::vector<GlyphPlacement> placements;
  std::string text;    // the characters the cluster stands for
  double advance = 0;  // em
  friend bool operator==(const ShapedCluster&, const ShapedCluster&) = default;
};

// Whether this build carries the Arabic face.
[[nodiscard]] bool has_arabic_face() noexcept;

// The face's whole TrueType file (Amiri Regular), static data of the program; empty in a build
// without it.
[[nodiscard]] std::span<const std::uint8_t> arabic_program() noexcept;

// The face's glyph for the character (with the symbol-map retry at U+F000 for codes below 256).
[[nodiscard]] std::optional<std::uint16_t> embedded_font_glyph_id(char32_t character);

// The text shaped with the Arabic face, script Arabic, in the given direction and without extra
// features; clusters in output order, which is drawing order.
[[nodiscard]] std::expected<std::vector<ShapedCluster>, ArabicFontError> shape_arabic_run(std::string_view text,
                                                                                          bool right_to_left);

// The glyph's polygons in em; a glyph without an outline has no contours and the box 0, 0,
// advance, 0.
[[nodiscard]] std::expected<GlyphOutline, GlyphOutlineError> arabic_glyph_outline(std::uint16_t glyph);

}  // namespace quirelet::fonts
