#pragma once
// Deleting a comment with its replies and pop-ups, and erasing parts of ink drawings.
#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

[[nodiscard]] std::expected<void, AnnotError> delete_comment(cos::CosDocument& doc, std::size_t page,
                                                             std::size_t comment);
// Cuts away what lies within `radius` of the path; true when the drawing changed.
[[nodiscard]] std::expected<bool, AnnotError> erase_ink(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                        const std::vector<Point>& path, double radius,
                                                        const CommentContext& context);
[[nodiscard]] std::optional<Box> strokes_bounds(const std::vector<Stroke>& strokes);
[[nodiscard]] std::expected<void, AnnotError> write_ink_strokes(cos::CosDocument& doc, cos::ObjectId comment,
                                                                const std::vector<Stroke>& strokes, const Box& rect,
                                                                const CommentContext& context);
[[nodiscard]] std::optional<std::vector<cos::CosObject>> resolved_array_items(const cos::CosObject& resolved);

}  // namespace quirelet::annot
