#include "page_view/page_paint.hpp"

#include <algorithm>

namespace quirelet::gui {
namespace {

ImVec2 place(const PagePlacement& placement, float fx, float fy) {
  const auto f = rotate_fraction(placement.rotation, fx, fy);
  const ViewRect& r = placement.rect;
  return {r.x0 + f[0] * r.width(), r.y0 + f[1] * r.height()};
}

}  // namespace

void paint_page_texture(ImDrawList& list, const PagePlacement& placement, void* texture,
                        std::array<float, 4> fractions) {
  const auto [fx0, fy0, fx1, fy1] = fractions;
  list.AddImageQuad(texture, place(placement, fx0, fy0), place(placement, fx1, fy0), place(placement, fx1, fy1),
                    place(placement, fx0, fy1), {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

PagePlacement native_placement(const PagePlacement& placement, const PageTexture& texture, float pixels_per_point) {
  float w = static_cast<float>(texture.width()) / pixels_per_point;
  float h = static_cast<float>(texture.height()) / pixels_per_point;
  if (placement.rotation % 180 == 90) std::swap(w, h);
  PagePlacement out = placement;
  out.rect.x1 = out.rect.x0 + w;
  out.rect.y1 = out.rect.y0 + h;
  return out;
}

ViewRect display_rect_on_screen(const PagePlacement& placement, std::array<float, 4> rect) {
  const float dw = std::max(placement.display.width, 0.001F);
  const float dh = std::max(placement.display.height, 0.001F);
  const ImVec2 a = place(placement, rect[0] / dw, rect[1] / dh);
  const ImVec2 b = place(placement, rect[2] / dw, rect[3] / dh);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::array<float, 2> screen_to_display(const PagePlacement& placement, float x, float y) {
  const ViewRect& r = placement.rect;
  const auto f = unrotate_fraction(placement.rotation, (x - r.x0) / std::max(r.width(), 0.001F),
                                   (y - r.y0) / std::max(r.height(), 0.001F));
  return {f[0] * placement.display.width, f[1] * placement.display.height};
}

}  // namespace quirelet::gui
