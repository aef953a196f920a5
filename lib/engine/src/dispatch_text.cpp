// Editing what is already on a page: a line's text is replaced in place, and a placed picture is
// moved, turned, flipped, replaced or removed by the edit library, and a paragraph is drawn
// again with its new text re-flowed.
#include <algorithm>

#include "dispatch_families.hpp"
#include "quirelet/create/image_pages.hpp"
#include "quirelet/edit/edit_paragraph.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/replace_text.hpp"

namespace quirelet::engine::dispatch {
namespace {

using content::Matrix;

// Shared by the text, picture and paragraph edits, so that their library errors reach the caller
// in the same engine alternative.
Result edit_failure(const edit::EditError& error) {
  return std::unexpected(EngineError::Edit{error});
}

// Maps the placement's box onto the target rectangle.
Matrix move_onto(const content::Rect& box, const PdfRect& target) {
  // The tiny lower bound keeps a box with no width or height from causing a division by zero. For
  // an ordinary box from 10 to 30 and a target from 100 to 140, sx is 40 / 20 = 2 and the shift is
  // 100 - 10 * 2 = 80, which sends 10 to 100 and 30 to 140.
  const double sx = (target.x1 - target.x0) / std::max(box.x1 - box.x0, 0.000001);
  const double sy = (target.y1 - target.y0) / std::max(box.y1 - box.y0, 0.000001);
  return {sx, 0, 0, sy, target.x0 - box.x0 * sx, target.y0 - box.y0 * sy};
}

// Mirrors one axis and shifts it back so that the centre stays where it was. For a horizontal flip
// of a box from 10 to 30, cx is 20, a is -1 and the shift is 20 + 20 = 40, so 10 and 30 change
// places. The other axis has factor 1 and shift 0.
Matrix flip_about_centre(const content::Rect& box, bool horizontal) {
  const double cx = (box.x0 + box.x1) / 2;
  const double cy = (box.y0 + box.y1) / 2;
  const double a = horizontal ? -1 : 1;
  const double d = horizontal ? 1 : -1;
  return {a, 0, 0, d, cx - a * cx, cy - d * cy};
}

// Turns the requested action into one edit request, then applies it in a single call at the end.
// Moving, rotating and flipping all become a matrix computed from the picture's present bounds on
// the page.
Result image_operation(cos::CosDocument& document, const EditOperation::ImageOperation& op) {
  const auto placements = edit::list_page_images(document, op.page);
  // A page whose pictures cannot be listed and an index past the end of the list give the same
  // "missing picture" error. The order of the tests matters, as the list may be read only once it
  // is known to exist.
  if (!placements || op.image >= placements->size()) {
    return std::unexpected(missing_page_image_error(op.page, op.image));
  }
  const edit::ImagePlacement& placement = (*placements)[op.image];
  const content::Rect& box = placement.bounds;
  edit::ImageEdit request;
  if (const auto* move = std::get_if<ImageAction::Move>(&op.action.kind)) {
    request.kind = edit::ImageEdit::Transform{move_onto(box, move->rect)};
  } else if (const auto* rotate = std::get_if<ImageAction::Rotate>(&op.action.kind)) {
    request.kind = edit::ImageEdit::Transform{edit::rotate_flip_about_center(box, rotate->quarter_turns, false, false)};
  } else if (const auto* flip = std::get_if<ImageAction::Flip>(&op.action.kind)) {
    request.kind = edit::ImageEdit::Transform{flip_about_centre(box, flip->horizontal)};
  } else if (const auto* replace = std::get_if<ImageAction::Replace>(&op.action.kind)) {
    // Refused before the picture is embedded, so a refusal stores nothing.
    if (placement.kind == edit::PlacementKind::Form) {
      return std::unexpected(EngineError::Edit{edit::EditError::message(std::string(edit::kFormReplacementRefusal))});
    }
    const auto embedded = create::add_image_file_xobject(document, replace->file_name, replace->bytes.span());
    // The embedding library has its own error type, so only its description is carried into the
    // edit error.
    if (!embedded) return std::unexpected(EngineError::Edit{edit::EditError::message(embedded.error().describe())});
    request.kind = edit::ImageEdit::Replace{embedded->id};
  } else {
    // Deletion is what remains when none of the four tests above matched. A new kind of action
    // needs its own branch before this one, or it would remove the picture.
    request.kind = edit::ImageEdit::Delete{};
  }
  // The picture is named by page and index again, so that index must still mean the same placement
  // as in the list read above. Nothing between the two steps may reorder the page's pictures.
  const auto applied = edit::apply_image_operation(document, op.page, op.image, request);
  if (!applied) return edit_failure(applied.error());
  return {};
}

}  // namespace

// Tries the three page content edits in turn; an operation holds one kind, so at most one matches.
// Anything else falls through to the error at the end with the document unchanged.
Result text_and_images(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  if (const auto* op = operation.get_if<EditOperation::ReplaceText>()) {
    const auto replaced = edit::replace_text_run(document, op->page, op->run, op->text);
    if (!replaced) return edit_failure(replaced.error());
    return {};
  }
  if (const auto* op = operation.get_if<EditOperation::ImageOperation>()) return image_operation(document, *op);
  if (const auto* op = operation.get_if<EditOperation::EditParagraph>()) {
    const auto edited = edit::edit_paragraph(document, op->page, op->paragraph, op->text, op->edit);
    if (!edited) return edit_failure(edited.error());
    return {};
  }
  return std::unexpected(EngineError::Edit{edit::EditError::message("this edit is not one of the page text edits")});
}

}  // namespace quirelet::engine::dispatch
