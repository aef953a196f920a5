/*
 * Converts between page space and the view for the comment tools, holding no state and changing
 * nothing it is given. Text selections go from positions in the page's loaded text to page-space
 * quadrilaterals, while comments go from their stored rectangles to view boxes that the pointer
 * can be tested against. A caller must pair each placement with the PageInfo of the same page,
 * since nothing here checks it.
 */
#include "comments/comment_page_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "comments/comment_tool_logic.hpp"
#include "page_view/page_links.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::gui {

// `info` must describe the selection's own page: the text is looked up by the selection's page
// number, not by `info`.
std::vector<annot::Quad> page_selection_quads(const PageViewState& view, const render::PageInfo& info) {
  if (!view.text_selection) return {};
  const auto found = view.page_texts.find(view.text_selection->page);
  if (found == view.page_texts.end() || !found->second) return {};
  const std::size_t first = std::min(view.text_selection->anchor, view.text_selection->focus);
  const std::size_t last = std::max(view.text_selection->anchor, view.text_selection->focus);
  std::vector<annot::Quad> quads;
  // Anchor and focus may come in either order and both ends are included: anchor 9 and focus 4 ask
  // for (4, 10).
  for (const render::TextRect& rect : found->second->selection_rects(first, last + 1)) {
    quads.push_back(render::display_rect_to_quad(render::page_geometry(info), rect));
  }
  return quads;
}

std::optional<SelectedText> selection_quads(const PageViewState& view, std::span<const render::PageInfo> pages) {
  // The page number is checked before it indexes `pages`. An empty list becomes none below, so a
  // returned SelectedText has at least one quadrilateral.
  if (!view.text_selection || view.text_selection->page >= pages.size()) return std::nullopt;
  SelectedText selected{view.text_selection->page, page_selection_quads(view, pages[view.text_selection->page])};
  if (selected.quads.empty()) return std::nullopt;
  return selected;
}

annot::Point replacement_anchor(std::span<const annot::Quad> quads) {
  if (quads.empty()) return {0, 0};
  const annot::Quad& q = quads.back();
  // Maxima make the corner order irrelevant: x values 10, 90, 10, 90 with y values 700, 700, 688,
  // 688 give (90, 700).
  return {std::max({q[0], q[2], q[4], q[6]}), std::max({q[1], q[3], q[5], q[7]})};
}

// Replies and popups are skipped even if page and index match. The pointer leads into `comments`
// and is valid only as long as that storage.
const render::CommentSummary* find_comment(std::span<const render::CommentSummary> comments, std::uint64_t page,
                                           std::uint64_t index) {
  const auto found = std::ranges::find_if(comments, [&](const render::CommentSummary& c) {
    return c.page_index == page && c.annot_index == index && !c.in_reply_to && c.subtype != "Popup";
  });
  return found == comments.end() ? nullptr : &*found;
}

std::vector<ViewRect> comment_view_rects(const render::CommentSummary& comment, const PagePlacement& placement,
                                         const render::PageInfo& info) {
  std::vector<ViewRect> out;
  if (is_text_markup(comment) && !comment.quad_points.empty()) {
    for (const auto& quad : comment.quad_points) {
      // Starting from infinities lets the first corner set all four bounds.
      float x0 = INFINITY;
      float y0 = INFINITY;
      float x1 = -INFINITY;
      float y1 = -INFINITY;
      for (int k = 0; k < 8; k += 2) {
        x0 = std::min(x0, quad[k]);
        x1 = std::max(x1, quad[k]);
        y0 = std::min(y0, quad[k + 1]);
        y1 = std::max(y1, quad[k + 1]);
      }
      out.push_back(page_rect_to_view_rect(placement, info.page_box, info.rotation, {x0, y0, x1, y1}));
    }
    return out;
  }
  out.push_back(page_rect_to_view_rect(placement, info.page_box, info.rotation, comment.rect));
  return out;
}

std::optional<ResizeHandle> resize_handle_at(const render::CommentSummary* comment, const PageDrawContext& page,
                                             std::array<float, 2> pointer) {
  if (comment == nullptr || !page.resizing || !annotation_resizes_by_box(*comment)) return std::nullopt;
  if (page.page >= page.geometries.size()) return std::nullopt;
  const render::PageInfo& info = page.geometries[page.page];
  const ViewRect box = page_rect_to_view_rect(page.placement, info.page_box, info.rotation, comment->rect);
  // The test runs in view units, so the hit radius stays the same on screen whatever the zoom.
  return comment_handle_hit(box, pointer[0], pointer[1]);
}

ImGuiMouseCursor resize_cursor(ResizeHandle sides) {
  if (sides.x == 0) return ImGuiMouseCursor_ResizeNS;
  if (sides.y == 0) return ImGuiMouseCursor_ResizeEW;
  // Both sides are non-zero here: (−1, −1) and (1, 1) lie on the NWSE diagonal, (1, −1) and (−1,
  // 1) on the other.
  return sides.x == sides.y ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW;
}

std::string comment_tip_text(const render::CommentSummary& comment) {
  std::string text = comment.author && !comment.author->empty() ? *comment.author : comment.subtype;
  if (comment.contents && !comment.contents->empty()) text += "\n" + *comment.contents;
  return text;
}

}  // namespace quirelet::gui
