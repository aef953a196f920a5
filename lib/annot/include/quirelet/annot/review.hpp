#pragma once
// Review work: replies, review states, check marks and text marked for replacement. Each adds
// annotations at the end of the page's list and leaves the comment it refers to unchanged.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

enum class ReviewStatus : std::uint8_t { None = 0, Accepted = 1, Rejected = 2, Cancelled = 3, Completed = 4 };
[[nodiscard]] std::string_view review_status_name(ReviewStatus status) noexcept;

// The first four fields of a new comment: what the strike-out and the caret are drawn with.
struct CommentStyle {
  std::optional<RgbColor> interior_color;
  RgbColor color;
  double opacity = 1;
  double width = 1;
  friend bool operator==(const CommentStyle&, const CommentStyle&) = default;
};

[[nodiscard]] std::expected<std::size_t, AnnotError> reply_to_comment(cos::CosDocument& doc, std::size_t page,
                                                                      std::size_t comment, std::string_view contents,
                                                                      std::string_view author,
                                                                      const CommentContext& context,
                                                                      std::optional<ReviewStatus> state);
[[nodiscard]] std::expected<std::size_t, AnnotError> set_review_status(cos::CosDocument& doc, std::size_t page,
                                                                       std::size_t comment, ReviewStatus status,
                                                                       std::string_view author,
                                                                       const CommentContext& context);
[[nodiscard]] std::expected<std::size_t, AnnotError> set_comment_marked(cos::CosDocument& doc, std::size_t page,
                                                                        std::size_t comment, bool marked,
                                                                        std::string_view author,
                                                                        const CommentContext& context);
// Strikes the quadrilaterals out and puts a caret with the new text after the last one;
// returns the strike-out's index.
[[nodiscard]] std::expected<std::size_t, AnnotError> replace_text_comment(
    cos::CosDocument& doc, std::size_t page, const std::vector<Quad>& quads, std::string_view replacement,
    std::string_view author, const CommentStyle& strike_style, const CommentStyle& caret_style,
    const CommentContext& context);
// Replies name the comment they answer by its /NM (what a comment list gives as `in_reply_to`),
// so a comment without one, or with an empty one, is given `name`; one that has a name keeps it.
// Returns whether the comment was named.
[[nodiscard]] std::expected<bool, AnnotError> name_unnamed_comment(cos::CosDocument& doc, std::size_t page,
                                                                   std::size_t comment, std::string_view name);
[[nodiscard]] std::expected<void, AnnotError> link_replacement_caret(cos::CosDocument& doc, cos::ObjectId caret,
                                                                     cos::ObjectId strike_out);

}  // namespace quirelet::annot
