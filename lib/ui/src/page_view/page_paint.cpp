/*
 * Places textures and rectangles of a page on screen, and maps screen points back to the page.
 * Going forward, a position becomes a fraction of the unturned page, is turned with the view and
 * is then stretched over the placement's rectangle. Display-space points are measured against the
 * placement's display size, so that size and the rectangle must describe the same page.
 */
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
  // The texture coordinates stay fixed while the page corners move, so the image turns with the
  // view.
  list.AddImageQuad(texture, place(placement, fx0, fy0), place(placement, fx1, fy0), place(placement, fx1, fy1),
                    place(placement, fx0, fy1), {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

void paint_texture_in_pdf_rect(ImDrawList& list, const PagePlacement& placement, void* texture,
                               const render::PageGeometry& page, std::array<double, 4> rect, int content_rotation,
                               ImU32 tint) {
  const auto [x0, y0, x1, y1] = rect;
  const bool upright = content_rotation % 180 == 0;
  // Size of the rectangle as the texture sees it: at 90 degrees a 100 x 40 rectangle is 40 across
  // and 100 down.
  const double across = upright ? x1 - x0 : y1 - y0;
  const double down = upright ? y1 - y0 : x1 - x0;
  const auto& box = page.page_box;
  const double box_width = std::max(box[2] - box[0], 0.001F);
  const double box_height = std::max(box[3] - box[1], 0.001F);
  // A page laid out at no size would put the quad at infinity.
  const float layout_width = std::max(placement.display.width, 0.001F);
  const float layout_height = std::max(placement.display.height, 0.001F);
  const auto corner = [&](double u, double v) {
    // Distance up from the texture's bottom edge, because v grows downward and PDF y upward.
    const double d = (1 - v) * down;
    const double e = u * across;
    std::array<double, 2> at{x0 + e, y0 + d};
    // For {0, 0, 100, 40} at 90 degrees, the texture's top-left lands on (0, 0) and its top-right
    // on (0, 40), so its top edge runs up the left side.
    switch (content_rotation % 360) {
      case 90: at = {x1 - d, y0 + e}; break;
      case 180: at = {x1 - e, y1 - d}; break;
      case 270: at = {x0 + d, y1 - e}; break;
      default: break;
    }
    const auto f = rotate_fraction(page.rotation, static_cast<float>((at[0] - box[0]) / box_width),
                                   static_cast<float>((box[3] - at[1]) / box_height));
    // The fraction so far is of the page's own size; this rescales it to the laid-out size.
    // Halfway across a page 300 wide, laid out at 600, becomes 0.25.
    return place(placement, f[0] * page.display_size[0] / layout_width, f[1] * page.display_size[1] / layout_height);
  };
  list.AddImageQuad(texture, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1), {0, 0}, {1, 0}, {1, 1}, {0, 1},
                    tint);
}

PagePlacement native_placement(const PagePlacement& placement, const PageTexture& texture, float pixels_per_point) {
  float w = static_cast<float>(texture.width()) / pixels_per_point;
  float h = static_cast<float>(texture.height()) / pixels_per_point;
  // The rectangle is measured after the view's turn, the texture before it. A 1200 x 1600 texture
  // at 2 pixels per point takes 600 x 800, or 800 x 600 when turned by 90 degrees.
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
  // A turn can swap which corner is left or top, so the corners are ordered again.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Undoes the steps of place in reverse order: the stretch, then the turn. Unturned, x 250 on a
// page spanning 100 to 400 with a display width of 600 gives 300.
std::array<float, 2> screen_to_display(const PagePlacement& placement, float x, float y) {
  const ViewRect& r = placement.rect;
  const auto f = unrotate_fraction(placement.rotation, (x - r.x0) / std::max(r.width(), 0.001F),
                                   (y - r.y0) / std::max(r.height(), 0.001F));
  return {f[0] * placement.display.width, f[1] * placement.display.height};
}

}  // namespace quirelet::gui
