#pragma once
// The replies to a comment in the order they were written. The document's comment list is in
// the order of their places on the page (top first), which says nothing of when a reply was
// added: a reply written after its comment was moved up sorts before the older ones, so the
// latest review or checkmark state must not be read from that order.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

// The comments whose in-reply-to name equals `name`, by page and then by their position in the
// page's annotation list (a new reply is appended there); none when the comment has no name.
[[nodiscard]] std::vector<const render::CommentSummary*> comment_replies_in_order(
    std::span<const render::CommentSummary> comments, const std::optional<std::string>& name);

}  // namespace quirelet::engine
