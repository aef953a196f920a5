// Stamps with a picture of the user's: the picture (a PDF page or an image file) is stored in the
// document first, then a stamp comment shows it, sized to the drag or, placed by a click, at most
// 200 points on its longer side and turned with the page.
#include <algorithm>
#include <cmath>

#include "dispatch_families.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/organize/page_list.hpp"
#include "source_documents.hpp"

namespace quirelet::engine::dispatch {

Result stamps_as_comments(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  const auto* op = operation.get_if<EditOperation::AddStamp>();
  if (op == nullptr)
    return std::unexpected(EngineError::Annot{annot::AnnotError::message("that is not a stamp operation")});
  const auto placed = place_stamp_source(document, op->source);
  if (!placed) return std::unexpected(placed.error());

  const bool clicked = op->from == op->to;
  std::optional<int> rotation;
  if (clicked && placed->is_image) {
    const auto page_rotation = organize::page_rotation_at(document, op->page);
    if (!page_rotation) return std::unexpected(EngineError::Organize{page_rotation.error()});
    rotation = static_cast<int>(((*page_rotation % 360) + 360) % 360);
  }
  double width = std::max(placed->width, 1.0);
  double height = std::max(placed->height, 1.0);
  annot::Point corner1{op->from.x, op->from.y};
  annot::Point corner2{op->to.x, op->to.y};
  if (clicked) {
    const double scale = std::min(200 / std::max(width, height), 1.0);
    double w = width;
    double h = height;
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    corner1 = {op->from.x - scale * w / 2, op->from.y - scale * h / 2};
    corner2 = {op->from.x + scale * w / 2, op->from.y + scale * h / 2};
  }

  annot::NewComment comment;
  comment.opacity = 1;
  // The stamp's name is both its contents and its kind's name; its text is the author.
  comment.contents = op->name;
  comment.author = op->text;
  comment.page = op->page;
  comment.kind = annot::PointStamp{static_cast<std::uint8_t>(placed->is_image ? 1 : 0),
                                   corner1,
                                   corner2,
                                   placed->object,
                                   width,
                                   height,
                                   op->name,
                                   rotation};
  const auto created = annot::create_comment(
      document, comment, annot::CommentContext{next_annotation_identity(context).name, context.now_date});
  if (!created) return std::unexpected(EngineError::Annot{created.error()});
  return {};
}

}  // namespace quirelet::engine::dispatch
