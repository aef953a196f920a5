#pragma once
// The comment tools' questions about what is on a page: the quadrilaterals of the selected
// text, where a replacement's composer goes, the comment at an index, the screen boxes of a
// comment, the cursor a handle shows and the tip a comment gives.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comments/comment_drag_geometry.hpp"
#include "page_view/page_paint.hpp"
#include "page_view/view_state.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// One quadrilateral (PDF user space) per line of the tab's text selection; empty without a
// selection or without the page's text.
[[nodiscard]] std::vector<annot::Quad> page_selection_quads(const PageViewState& view, const render::PageInfo& info);

// The page of the tab's text selection and one quadrilateral per selected line, or nothing
// without a selection, without the page's text or for a page the document doesn't have.
struct SelectedText {
  std::uint64_t page = 0;
  std::vector<annot::Quad> quads;
};
[[nodiscard]] std::optional<SelectedText> selection_quads(const PageViewState& view,
                                                          std::span<const render::PageInfo> pages);

// Where a replacement's composer goes: the top-right corner of the last line; (0, 0) for none.
[[nodiscard]] annot::Point replacement_anchor(std::span<const annot::Quad> quads);

// The top-level comment with this annotation index on the page, or null.
[[nodiscard]] const render::CommentSummary* find_comment(std::span<const render::CommentSummary> comments,
                                                         std::uint64_t page, std::uint64_t index);

// The comment's boxes on screen: one per line box for text markup with quads, else its rectangle.
[[nodiscard]] std::vector<ViewRect> comment_view_rects(const render::CommentSummary& comment,
                                                       const PagePlacement& placement, const render::PageInfo& info);

[[nodiscard]] ImGuiMouseCursor resize_cursor(ResizeHandle sides);

// What the resize-handle test knows of the page it looks at.
struct PageDrawContext {
  std::uint64_t page = 0;
  const PagePlacement& placement;  // the page's rectangle on screen, with the view rotation
  std::span<const render::PageInfo> geometries;
  // Whether resizing is offered on this page (the comments may be changed).
  bool resizing = false;
};

// The handle of the selected comment `comment` (null when the selection is on no comment of
// this page) under `pointer`: none when resizing is not offered or the comment is not resized
// by its box.
[[nodiscard]] std::optional<ResizeHandle> resize_handle_at(const render::CommentSummary* comment,
                                                           const PageDrawContext& page, std::array<float, 2> pointer);

// The author, or the kind when there is none, then the text on a line of its own.
[[nodiscard]] std::string comment_tip_text(const render::CommentSummary& comment);

}  // namespace quirelet::gui
