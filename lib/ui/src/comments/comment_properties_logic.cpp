/*
 * Turns what the dialog changed into edit operations by comparing the values read at opening with
 * the edited copy. Only differences become operations, so an untouched dialog yields nothing.
 * Style changes travel in one operation and author, subject and icon in another.
 */
#include "comments/comment_properties_logic.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quirelet::gui {

double snap_thickness(double width) noexcept {
  if (!(width >= 0.5)) return 0.5;  // NaN too
  // Doubling makes half points whole: 1.25 gives floor(3.0) / 2 = 1.5, and 1.2 gives floor(2.9) /
  // 2 = 1.0.
  return std::min(std::floor(width * 2 + 0.5) / 2, 12.0);
}

std::optional<engine::EditOperation> comment_property_edits(const CommentPropertiesDialog& dialog) {
  using Op = engine::EditOperation;
  const annot::CommentProperties& was = dialog.initial;
  const annot::CommentProperties& now = dialog.edited;
  const CommentKey key = dialog.key;
  std::vector<Op> operations;
  // The unlock precedes the other edits and the lock follows them, so in either case they run
  // while the comment is unlocked.
  if (was.locked && !now.locked) operations.push_back({Op::SetCommentLocked{key.page, key.index, false}});

  engine::CommentStyleChange style;
  // A value emptied in the edited copy counts as no change.
  if (now.color && (!was.color || *was.color != *now.color)) {
    style.color = annot::RgbColor{(*now.color)[0], (*now.color)[1], (*now.color)[2]};
  }
  // The tolerance keeps rounding noise from passing for an edit.
  if (std::abs(now.opacity - was.opacity) > 0.000001) style.opacity = now.opacity;
  if (now.border_width && was.border_width != now.border_width) style.border_width = now.border_width;
  if (now.line_endings && was.line_endings != now.line_endings) style.line_endings = now.line_endings;
  // A look the engine cannot draw again is left alone: asking for it would refuse the whole
  // batch, and with it the author, subject and lock the dialog still lets the user change.
  if (was.can_restyle && (style.color || style.opacity || style.border_width || style.line_endings)) {
    operations.push_back({Op::SetCommentProperties{std::move(style), key.page, key.index}});
  }

  Op::SetCommentIcon info{std::nullopt, std::nullopt, key.page, key.index, 0, std::nullopt};
  if (now.author != was.author) info.author = now.author;
  if (now.subject != was.subject) info.second_text = now.subject;
  if (now.note_icon && now.note_icon != was.note_icon) info.icon = std::string(annot::note_icon_name(*now.note_icon));
  if (info.author || info.second_text || info.icon) operations.push_back({std::move(info)});

  if (!was.locked && now.locked) operations.push_back({Op::SetCommentLocked{key.page, key.index, true}});
  if (operations.empty()) return std::nullopt;
  // A single change goes out bare, without the batch and its title.
  if (operations.size() == 1) return std::move(operations.front());
  return Op{Op::Batch{"Change comment properties", std::move(operations)}};
}

}  // namespace quirelet::gui
