// Comment operations, carried out by the comments library. Operations that write a date or a
// name get a fresh comment context: a new unique name and the edit's date.
#include <vector>

#include "dispatch_families.hpp"
#include "quirelet/annot/delete.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/resize.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/annot/style.hpp"
#include "quirelet/base/overloaded.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Each call takes a new identity from the context, so two annotations written by one edit must not
// share a result. That is why a reply gets its name here and answered draws a separate one for the
// comment it answers.
annot::CommentContext comment_context(EditContext& context) {
  return annot::CommentContext{next_annotation_identity(context).name, context.now_date};
}

// Drops the value of a successful call and keeps the library's error object whole inside
// EngineError::Annot.
template <class T>
Result mapped(std::expected<T, annot::AnnotError> result) {
  if (!result) return std::unexpected(EngineError::Annot{result.error()});
  return {};
}

std::vector<annot::Point> annot_points(const std::vector<PdfPoint>& points) {
  std::vector<annot::Point> converted;
  converted.reserve(points.size());
  for (const PdfPoint& point : points) converted.push_back({point.x, point.y});
  return converted;
}

// A reply names the comment it answers by that comment's /NM; the comments list and the window
// find a reply's parent by it. A comment the file gave no name would leave its replies answering
// nothing, shown as comments of their own, so it gets a name in the same edit as the reply.
template <class T>
Result answered(cos::CosDocument& document, std::size_t page, std::size_t index, EditContext& context,
                std::expected<T, annot::AnnotError> reply) {
  // The reply was already written when this function is entered, because it is an argument. If it
  // failed, the comment it was meant to answer is left without a new name.
  if (!reply) return mapped(std::move(reply));
  // The page and index are those of the comment answered, not of the reply, so they must still
  // point to it after the reply was added. An identity is drawn after every successful reply, even
  // if the comment turns out to have a name.
  return mapped(annot::name_unnamed_comment(document, page, index, next_annotation_identity(context).name));
}

Result unknown_comment_operation() {
  return std::unexpected(EngineError::Annot{annot::AnnotError::message("that is not a comment operation")});
}

}  // namespace

Result comments(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  // An operation with its own lambda goes there by exact match; the generic one at the end turns
  // the rest into an error.
  return std::visit(
      base::Overloaded{
          [&](const Op::AddComment& op) {
            return mapped(annot::create_comment(document, op.comment, comment_context(context)));
          },
          [&](const Op::DeleteComment& op) { return mapped(annot::delete_comment(document, op.page, op.index)); },
          [&](const Op::EditComment& op) {
            // The context carries the date of this edit along with the new text.
            return mapped(annot::edit_comment_text(document, op.page, op.index, op.text, comment_context(context)));
          },
          [&](const Op::ReplyToComment& op) {
            return answered(document, op.page, op.index, context,
                            annot::reply_to_comment(document, op.page, op.index, op.text, op.second_text,
                                                    comment_context(context), std::nullopt));
          },
          [&](const Op::SetReviewStatus& op) -> Result {
            // The status arrives as a plain number, so it is checked before the cast; a larger one
            // would become an enum value without a name. The test relies on Completed being the
            // highest status, which matters when a status is added.
            if (op.status > static_cast<std::uint8_t>(annot::ReviewStatus::Completed)) {
              return std::unexpected(EngineError::Annot{
                  annot::AnnotError::message("there is no review status " + std::to_string(op.status))});
            }
            // A status is treated like a reply to the comment it judges, so that comment must have
            // a name too.
            return answered(
                document, op.page, op.index, context,
                annot::set_review_status(document, op.page, op.index, static_cast<annot::ReviewStatus>(op.status),
                                         op.text, comment_context(context)));
          },
          [&](const Op::EraseInk& op) {
            // The points are converted to the library's own type in the same order; the radius
            // goes along unchanged.
            return mapped(annot::erase_ink(document, op.page, op.index, annot_points(op.points), op.radius,
                                           comment_context(context)));
          },
          [&](const Op::ReplaceTextComment& op) {
            // The place comes from the quads in the specification, not from the index of an
            // existing comment. One context, and so one new name, serves the whole replacement,
            // although strike and caret have separate styles.
            return mapped(annot::replace_text_comment(document, op.spec.page, op.spec.quads, op.spec.replacement,
                                                      op.spec.author, op.spec.strike_style, op.spec.caret_style,
                                                      comment_context(context)));
          },
          [&](const Op::SetCheckmark& op) {
            // Setting and clearing the mark take the same path as a reply, so either one can give
            // the comment its missing name.
            return answered(
                document, op.page, op.index, context,
                annot::set_comment_marked(document, op.page, op.index, op.marked, op.text, comment_context(context)));
          },
          [&](const Op::SetCommentLocked& op) {
            // Locking takes no comment context, so no identity is used up and no date is handed
            // over.
            return mapped(annot::set_comment_locked(document, op.page, op.index, op.locked));
          },
          [&](const Op::MoveComment& op) {
            // The move is given as a shift in x and y, unlike the resize below, which takes the
            // complete new rectangle.
            return mapped(
                annot::move_comment(document, op.page, op.index, op.delta.x, op.delta.y, comment_context(context)));
          },
          [&](const Op::ResizeComment& op) {
            // The corners are copied in the order given; nothing here swaps them if they are
            // reversed.
            const annot::CornerRect rect{op.rect.x0, op.rect.y0, op.rect.x1, op.rect.y1};
            return mapped(annot::resize_comment(document, op.page, op.index, rect, comment_context(context)));
          },
          [&](const Op::SetCommentProperties& op) {
            return mapped(annot::set_comment_properties(document, op.page, op.index, op.style.color, op.style.opacity,
                                                        op.style.border_width, op.style.line_endings,
                                                        comment_context(context)));
          },
          [&](const Op::SetCommentIcon& op) -> Result {
            // An operation without an icon leaves this empty, which is different from an icon name
            // nobody knows. The unknown name refuses the whole operation before the author or the
            // text is changed.
            std::optional<annot::NoteIcon> icon;
            if (op.icon) {
              icon = annot::NoteIcon::from_name(*op.icon);
              if (!icon)
                return std::unexpected(
                    EngineError::Annot{annot::AnnotError::message("there is no note icon named " + *op.icon)});
            }
            return mapped(annot::set_comment_info(document, op.page, op.index, op.author, op.second_text, icon,
                                                  comment_context(context)));
          },
          [](const auto&) { return unknown_comment_operation(); },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
