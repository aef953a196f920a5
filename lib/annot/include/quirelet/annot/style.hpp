#pragma once
// Restyling a comment (colour, opacity, border width, line endings), setting its author,
// subject and icon, and turning a picture stamp upright on a rotated page.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

[[nodiscard]] std::expected<void, AnnotError> set_comment_properties(cos::CosDocument& doc, std::size_t page,
                                                                     std::size_t comment, std::optional<RgbColor> color,
                                                                     std::optional<double> opacity,
                                                                     std::optional<double> border_width,
                                                                     std::optional<std::vector<LineEnding>> endings,
                                                                     const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> set_comment_info(cos::CosDocument& doc, std::size_t page,
                                                               std::size_t comment, std::optional<std::string> author,
                                                               std::optional<std::string> subject,
                                                               std::optional<NoteIcon> icon,
                                                               const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> orient_image_stamp(cos::CosDocument& doc, std::size_t page,
                                                                 std::size_t comment, int rotation);

// The endings of a callout (one) or a line or polyline (two); none for other comments.
[[nodiscard]] std::optional<std::vector<LineEnding>> read_line_endings(const cos::CosDictionary& dict);
[[nodiscard]] std::optional<std::vector<LineEnding>> line_endings_from_names(std::span<const cos::CosObject> items);
// The points of a direct number array of at least two finite points.
[[nodiscard]] std::optional<std::vector<Point>> read_point_list(const cos::CosDictionary& dict, std::string_view key);
// /BS /W of a direct border style (0 when not above 0), else 1. The appearance generator's
// `border_width` also looks at /Border; restyling does not.
[[nodiscard]] double comment_border_width(const cos::CosDictionary& dict);
[[nodiscard]] std::optional<Box> grow_points_bounds(std::optional<Box> box, std::span<const Point> points);
// The /N reference of a resolved appearance dictionary.
[[nodiscard]] std::optional<cos::ObjectId> normal_appearance_ref(const cos::CosDictionary& appearance);

}  // namespace quirelet::annot
