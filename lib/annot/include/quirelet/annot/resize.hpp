#pragma once
// New boxes for comments: resizing squares, circles, free text and stamps, laying a callout's
// leader line out again, and editing a comment's text with the free-text box refitted.
#include <array>
#include <cstddef>
#include <expected>
#include <string_view>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

// Two opposite corners (x0, y0, x1, y1) in any order.
using CornerRect = std::array<double, 4>;

[[nodiscard]] std::expected<void, AnnotError> resize_comment(cos::CosDocument& doc, std::size_t page,
                                                             std::size_t comment, const CornerRect& rect,
                                                             const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> resize_stamp(cos::CosDocument& doc, cos::ObjectId comment, const Box& box,
                                                           const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> set_comment_rect(cos::CosDocument& doc, cos::ObjectId comment,
                                                               const CornerRect& rect, const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> edit_comment_text(cos::CosDocument& doc, std::size_t page,
                                                                std::size_t comment, std::string_view text,
                                                                const CommentContext& context);

}  // namespace quirelet::annot
