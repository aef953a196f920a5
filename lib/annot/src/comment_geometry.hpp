#pragma once
// The geometry checks of new comments and the /Rect each kind gets, and where a callout's
// leader line meets its text box.
#include <expected>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/new_comment.hpp"

namespace quirelet::annot {

// The checked rectangle of a new comment, or the "invalid ..." message of its kind.
[[nodiscard]] std::expected<Box, AnnotError> comment_rect(const NewComment& comment);

// The point of the box's edge that a callout's leader line coming from `knee` attaches to.
[[nodiscard]] Point callout_attachment(const Box& box, const Point& knee) noexcept;

}  // namespace quirelet::annot
