#include "quirelet/ui/shell/missing_glyphs.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace quirelet::ui::shell {
namespace {

constexpr ImWchar kReplacementCharacter = 0xFFFD;

struct MarkPlace {
  float u0, v0, u1, v1;
};

// A glyph is one rectangle of four vertices in a row: top-left, top-right, bottom-right,
// bottom-left, with the glyph's atlas corners as their texture places.
bool is_mark_quad(const ImDrawVert* v, const MarkPlace& mark) {
  return v[0].uv.x == mark.u0 && v[0].uv.y == mark.v0 && v[1].uv.x == mark.u1 && v[1].uv.y == mark.v0 &&
         v[2].uv.x == mark.u1 && v[2].uv.y == mark.v1 && v[3].uv.x == mark.u0 && v[3].uv.y == mark.v1;
}

}  // namespace

MissingGlyphs missing_glyphs_drawn(const ImDrawData& data, const ImFontAtlas& atlas) {
  MissingGlyphs found;
  std::vector<MarkPlace> marks;
  for (const ImFont* font : atlas.Fonts) {
    const ImFontGlyph* glyph = font->FallbackGlyph;
    if (glyph == nullptr || !glyph->Visible) continue;
    if (font->FallbackChar != kReplacementCharacter) {
      ++found.fonts_without_mark;
      continue;
    }
    marks.push_back({glyph->U0, glyph->V0, glyph->U1, glyph->V1});
  }
  if (marks.empty()) return found;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& vertices = data.CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; ++i) {
      const ImDrawVert* v = &vertices.Data[i];
      // Most vertices belong to shapes drawn with the atlas's one white texel: no width.
      if (v[0].uv.x == v[1].uv.x || v[0].uv.y != v[1].uv.y) continue;
      if (std::ranges::any_of(marks, [v](const MarkPlace& mark) { return is_mark_quad(v, mark); })) {
        ++found.drawn;
        i += 3;
      }
    }
  }
  return found;
}

}  // namespace quirelet::ui::shell
