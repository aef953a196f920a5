#pragma once
// Baking the toolkit's fonts from a font set: one toolkit font per (family, size) in use, each
// the family's fonts merged in order over the characters the interface needs.
#include <imgui.h>

#include <compare>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "quirelet/ui/shell/font_set.hpp"

namespace quirelet::ui::shell {

struct FontRequest {
  std::string family;
  float size = 13;  // points
  auto operator<=>(const FontRequest&) const = default;
};

// The characters every font holds (the Latin, Greek and Cyrillic scripts, punctuation and common
// symbols) plus `extra`, as the toolkit's zero-ended range list. Characters above U+FFFF are
// dropped: the toolkit's characters are 16 bits wide.
[[nodiscard]] std::vector<ImWchar> glyph_ranges(const std::set<char32_t>& extra);

// Clears `atlas` and adds one font per request, rasterised at size × pixels per point by
// FreeType; every font merged behind a family's first is rasterised with the first one's em, so
// a Japanese or Arabic letter stands as large as the Latin text around it. A family unknown to the set falls back to
// the proportional one; a request that still finds no font gets none. The atlas is built before this returns; `ranges`
// must stay alive as long as the atlas is used.
[[nodiscard]] std::vector<ImFont*> bake_fonts(ImFontAtlas& atlas, const FontSet& set,
                                              std::span<const FontRequest> requests, const std::vector<ImWchar>& ranges,
                                              float pixels_per_point);

// Maps the coverage of every glyph baked in `atlas` (built, one byte per pixel) to alpha as
// coverage^gamma; the atlas's lines, cursors and white pixel keep theirs. Gamma 1 changes nothing.
void apply_coverage_gamma(ImFontAtlas& atlas, float gamma);

}  // namespace quirelet::ui::shell
