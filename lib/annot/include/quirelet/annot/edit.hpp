#pragma once
// Finding an existing comment by page and index, the lock rule, the modification date every
// edit stamps, locking, and moving a comment with its pop-up.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

struct LocatedComment {
  cos::ObjectId page;
  cos::ObjectId comment;
};

// The page and the comment at (page index, comment index); an annotation written inline in
// /Annots is first stored as an object of its own.
[[nodiscard]] std::expected<LocatedComment, AnnotError> locate_comment(cos::CosDocument& doc, std::size_t page,
                                                                       std::size_t comment);
// /F as a signed integer; 0 when it cannot be read.
[[nodiscard]] std::int64_t comment_flags(const cos::CosDocument& doc, cos::ObjectId comment);
// Sets /M to the context's date when it has one.
void set_modified_date(cos::CosDictionary& dict, const CommentContext& context);
[[nodiscard]] std::expected<void, AnnotError> set_comment_locked(cos::CosDocument& doc, std::size_t page,
                                                                 std::size_t comment, bool locked);
[[nodiscard]] std::expected<void, AnnotError> move_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                           double dx, double dy, const CommentContext& context);
// A copy of the array with its numbers moved: even positions by dx, odd by dy; only the first
// four unless `all`. None when the value is not an array.
[[nodiscard]] std::optional<cos::CosObject> translate_number_array(const cos::CosObject& value, double dx, double dy,
                                                                   bool all);
[[nodiscard]] std::expected<void, AnnotError> move_popup(cos::CosDocument& doc, cos::ObjectId popup, double dx,
                                                         double dy);

namespace detail {
// A resolved /F value as flags: an Integer, a Real truncated toward zero (NaN 0, saturating).
[[nodiscard]] std::int64_t flags_value(const cos::CosObject& value) noexcept;
// "the comment is locked" when the comment's Locked flag is set.
[[nodiscard]] std::expected<void, AnnotError> check_unlocked(const cos::CosDocument& doc, cos::ObjectId comment);
// A copy of the object's value, or NotDictionary for `id`.
[[nodiscard]] std::expected<cos::CosObject, AnnotError> copy_dictionary_object(const cos::CosDocument& doc,
                                                                               cos::ObjectId id);
}  // namespace detail

}  // namespace quirelet::annot
