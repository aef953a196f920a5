/*
 * Maps rectangles from PDF user space to the screen, words the tip for a link target, and finds
 * the comment under a screen point. The hit test runs forward: each candidate comment's rectangle
 * goes through the same mapping that places links, and is compared with the point on screen.
 * Nothing is kept between calls, so the placement, page box and rotation passed in must all belong
 * to the same page.
 */
#include "page_view/page_links.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// Two opposite corners are enough because quarter turns keep the rectangle's sides parallel to the
// axes. With box {0, 0, 600, 800}, no turns and a 300 x 400 view at the origin, {60, 80, 120, 160}
// becomes {30, 320, 60, 360}.
ViewRect page_rect_to_view_rect(const PagePlacement& placement, const render::Rect4& page_box,
                                std::uint16_t page_rotation, const render::Rect4& rect) {
  // The floor keeps the divisions below away from a zero or negative size when the page box is
  // empty or inverted.
  const float bw = std::max(page_box[2] - page_box[0], 1.0F);
  const float bh = std::max(page_box[3] - page_box[1], 1.0F);
  const ViewRect& r = placement.rect;
  const auto corner = [&](float x, float y) {
    // PDF y grows upward and screen y downward, hence the distance from the box's top. The page's
    // own turn comes first, then the view's.
    const auto on_page = rotate_fraction(page_rotation, (x - page_box[0]) / bw, (page_box[3] - y) / bh);
    const auto in_view = rotate_fraction(placement.rotation, on_page[0], on_page[1]);
    return std::array<float, 2>{r.x0 + in_view[0] * r.width(), r.y0 + in_view[1] * r.height()};
  };
  const auto a = corner(rect[0], rect[1]);
  auto b = corner(rect[2], rect[3]);
  if (std::isnan(b[0])) b[0] = a[0];
  if (std::isnan(b[1])) b[1] = a[1];
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

std::string link_tip(const render::LinkTarget& target, const std::vector<render::PageInfo>& pages) {
  if (const auto* go = std::get_if<render::Destination>(&target)) {
    // An index past the page list still gives a tip, with "?" for the label.
    return ui::fill_placeholders(
        ui::tr("Go to page {p}"),
        {{"p", go->page_index < pages.size() ? pages[go->page_index].label : std::string("?")}});
  }
  if (const auto* uri = std::get_if<render::LinkUri>(&target)) return uri->uri;
  if (std::holds_alternative<render::SetOcgState>(target)) return std::string(ui::tr("Set layer visibility"));
  // The action's own name is the document's word and stays as it is.
  return ui::fill_placeholders(ui::tr("{s} action"), {{"s", std::get<render::LinkAction>(target).type}});
}

std::optional<std::size_t> comment_at_view_point(std::span<const render::CommentSummary> comments, std::uint64_t page,
                                                 const PagePlacement& placement, const render::PageInfo& info, float x,
                                                 float y) {
  // The slack is added after the mapping, so it does not grow with the zoom. A rectangle spanning
  // x 100 to 120 is hit from 97 to 123, edges included.
  constexpr float kSlack = 3;
  const auto holds = [&](const ViewRect& r) {
    return x >= r.x0 - kSlack && x <= r.x1 + kSlack && y >= r.y0 - kSlack && y <= r.y1 + kSlack;
  };
  std::optional<std::size_t> hit;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const render::CommentSummary& c = comments[i];
    if (c.page_index != page || c.in_reply_to || c.subtype == "Popup") continue;
    const bool markup =
        c.subtype == "Squiggly" || c.subtype == "Highlight" || c.subtype == "Underline" || c.subtype == "StrikeOut";
    bool inside = false;
    // Testing each quad separately keeps the gaps between marked lines from counting, as they
    // would with the enclosing rectangle. Markup without quads falls back to that rectangle.
    if (markup && !c.quad_points.empty()) {
      for (const auto& quad : c.quad_points) {
        float x0 = INFINITY;
        float y0 = INFINITY;
        float x1 = -INFINITY;
        float y1 = -INFINITY;
        // The values are x, y pairs; taking the extremes makes the order of the four points
        // irrelevant, and a NaN coordinate is passed over.
        for (int k = 0; k < 8; k += 2) {
          if (!std::isnan(quad[k])) x0 = std::min(x0, quad[k]), x1 = std::max(x1, quad[k]);
          if (!std::isnan(quad[k + 1])) y0 = std::min(y0, quad[k + 1]), y1 = std::max(y1, quad[k + 1]);
        }
        inside = inside || holds(page_rect_to_view_rect(placement, info.page_box, info.rotation, {x0, y0, x1, y1}));
      }
    } else {
      inside = holds(page_rect_to_view_rect(placement, info.page_box, info.rotation, c.rect));
    }
    // No early exit: a later match replaces an earlier one.
    if (inside) hit = i;
  }
  return hit;
}

}  // namespace quirelet::gui
