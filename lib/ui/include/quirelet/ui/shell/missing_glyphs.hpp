#pragma once
// Characters a frame drew with no glyph: the toolkit draws each as its font's fallback mark, so
// they are found again among the frame's glyph quads by the mark's place in the font atlas.
#include <cstddef>

struct ImDrawData;
struct ImFontAtlas;

namespace quirelet::ui::shell {

struct MissingGlyphs {
  // Glyphs drawn as a fallback mark (U+FFFD) in the frame, wholly visible ones only.
  std::size_t drawn = 0;
  // Fonts whose fallback mark is a character of its own ('?'): what they draw for a missing
  // glyph cannot be told from that character, so none of it is counted.
  std::size_t fonts_without_mark = 0;
};

[[nodiscard]] MissingGlyphs missing_glyphs_drawn(const ImDrawData& data, const ImFontAtlas& atlas);

}  // namespace quirelet::ui::shell
