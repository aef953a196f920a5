#pragma once
// The links of a page as the view shows them: where a link's rectangle lies on screen and the
// tip that says where it goes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page_view/page_paint.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// A rectangle of PDF user space on the page drawn at `placement` (the page's box and own
// rotation given), corners ordered.
[[nodiscard]] ViewRect page_rect_to_view_rect(const PagePlacement& placement, const render::Rect4& page_box,
                                              std::uint16_t page_rotation, const render::Rect4& rect);

// "Go to page {p}" with the target's label, the address itself, "Set layer visibility" or
// "{s} action".
[[nodiscard]] std::string link_tip(const render::LinkTarget& target, const std::vector<render::PageInfo>& pages);

// The comment under a screen point of the page drawn at `placement`: the last in list order
// whose rectangle, or one of whose line boxes for text markup, holds the point with 3 points of
// slack. Replies and pop-ups are never hit. An index into `comments`.
[[nodiscard]] std::optional<std::size_t> comment_at_view_point(std::span<const render::CommentSummary> comments,
                                                               std::uint64_t page, const PagePlacement& placement,
                                                               const render::PageInfo& info, float x, float y);

}  // namespace quirelet::gui
