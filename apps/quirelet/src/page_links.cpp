/*
 * Places link rectangles in the view and words the tip for a link's target, working from the
 * arguments alone.
 */
#include "page_links.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {

// With both rotations 0, page box 0,0,600,800 and a 300 by 400 placement at 0,0, the rectangle
// 60,80,120,160 becomes 30,320,60,360: y is flipped.
ViewRect page_rect_to_view_rect(const PagePlacement& placement, const render::Rect4& page_box,
                                std::uint16_t page_rotation, const render::Rect4& rect) {
  // The minimum of 1 keeps an empty or inverted box from dividing by zero.
  const float bw = std::max(page_box[2] - page_box[0], 1.0F);
  const float bh = std::max(page_box[3] - page_box[1], 1.0F);
  const ViewRect& r = placement.rect;
  const auto corner = [&](float x, float y) {
    const auto on_page = rotate_fraction(page_rotation, (x - page_box[0]) / bw, (page_box[3] - y) / bh);
    const auto in_view = rotate_fraction(placement.rotation, on_page[0], on_page[1]);
    return std::array<float, 2>{r.x0 + in_view[0] * r.width(), r.y0 + in_view[1] * r.height()};
  };
  const auto a = corner(rect[0], rect[1]);
  auto b = corner(rect[2], rect[3]);
  if (std::isnan(b[0])) b[0] = a[0];
  if (std::isnan(b[1])) b[1] = a[1];
  // The flip and the rotations can swap the corners, so they are sorted again.
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

std::string link_tip(const render::LinkTarget& target, const std::vector<render::PageInfo>& pages) {
  if (const auto* go = std::get_if<render::Destination>(&target)) {
    return "Go to page " + (go->page_index < pages.size() ? pages[go->page_index].label : std::string("?"));
  }
  if (const auto* uri = std::get_if<render::LinkUri>(&target)) return uri->uri;
  if (std::holds_alternative<render::SetOcgState>(target)) return "Set layer visibility";
  // The last remaining alternative; std::get would throw for another one.
  return std::get<render::LinkAction>(target).type + " action";
}

}  // namespace quirelet::gui
