// Changing existing comments and how comments are shown: comment_edit, comment_reply,
// comment_set_status, comment_mark, comment_lock, comment_delete and comments_hide. Every
// argument is read before anything changes, and each change is one engine edit.
#include <utility>
#include <vector>

#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

constexpr std::string_view kDefaultAuthor = "Vellumor";

// Without an `author` argument the comment is signed with kDefaultAuthor. A given string is used
// exactly as it is, with no trimming or length check here.
ArgResult<std::string> author_arg(const Json& args) {
  const Json* value = find_arg(args, "author");
  if (value == nullptr) return std::string(kDefaultAuthor);
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("author must be a string"));
  return value->get<std::string>();
}

// An optional flag that defaults to true.
ArgResult<bool> flag_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return true;
  if (!value->is_boolean())
    return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be true or false"));
  return value->get<bool>();
}

// Lowers the ASCII letters first, so "Accepted" and "ACCEPTED" both match "accepted". No match
// gives nullopt, which the caller turns into an error. That differs from "none", which is a real
// status and gives ReviewStatus::None. The words in the table must stay in lower case or they can
// no longer match.
std::optional<annot::ReviewStatus> review_status_from_name(std::string_view name) {
  static constexpr std::pair<std::string_view, annot::ReviewStatus> kNames[] = {
      {"none", annot::ReviewStatus::None},           {"accepted", annot::ReviewStatus::Accepted},
      {"rejected", annot::ReviewStatus::Rejected},   {"cancelled", annot::ReviewStatus::Cancelled},
      {"completed", annot::ReviewStatus::Completed},
  };
  const std::string lower = ascii_lower(name);
  for (const auto& [word, status] : kNames) {
    if (lower == word) return status;
  }
  return std::nullopt;
}

// The shared last step of the handlers that edit. It takes exactly one operation, so a handler
// with several changes has to wrap them in a Batch first. The arguments are passed along because
// apply_document_edit works from them as well.
ToolResult edited(ToolSession& session, const Json& args, const Op& operation) {
  return json_output(apply_document_edit(session, args, operation));
}

}  // namespace

// Turns each kind of change that was asked for into an operation, in the order contents, style,
// rect, move, and applies them together at the end. A wrong argument returns early and drops the
// collected list, so a bad `move` also keeps a valid `contents` from being applied.
ToolResult handle_comment_edit(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Needed just for rect and move, but fetched up front, so a missing page fails every kind of
  // edit in the same way.
  const auto geometry = comment_page_geometry(**document, ref->page);
  if (!geometry) return std::unexpected(ToolError::failure("no such page"));

  std::vector<Op> operations;
  if (const Json* contents = find_arg(args, "contents")) {
    if (!contents->is_string()) return std::unexpected(ToolError::invalid_argument("contents must be a string"));
    // Every operation built here names the comment by the same page and index, which were resolved
    // once at the top.
    operations.emplace_back(Op::EditComment{contents->get<std::string>(), ref->page, ref->index});
  }
  const auto colour = get_colour_arg(args, "color");
  if (!colour) return std::unexpected(colour.error());
  std::optional<double> opacity;
  if (const Json* value = find_arg(args, "opacity")) {
    // json_finite_number gives an empty optional for a value it can't use. The check has to sit
    // inside this branch, because outside it an empty optional just means that no opacity was
    // given.
    opacity = json_finite_number(*value);
    if (!opacity) return std::unexpected(ToolError::invalid_argument("opacity must be a number"));
  }
  // The result has two layers: the outer one holds an error, the inner optional tells whether a
  // number was given. Hence `!width` tests for failure and `*width` for presence. The colour, rect
  // and move arguments follow the same pattern.
  const auto width = get_number_arg(args, "width");
  if (!width) return std::unexpected(width.error());
  // These test whether a value was given, not whether it is nonzero, so opacity 0 or black (0, 0,
  // 0) counts as a change. The three settings share one operation, and those not given stay unset
  // in `style`.
  if (*colour || opacity || *width) {
    engine::CommentStyleChange style;
    if (*colour) style.color = annot::RgbColor{(**colour)[0], (**colour)[1], (**colour)[2]};
    style.opacity = opacity;
    style.border_width = *width;
    operations.emplace_back(Op::SetCommentProperties{std::move(style), ref->page, ref->index});
  }
  const auto rect = get_rect_arg(args);
  if (!rect) return std::unexpected(rect.error());
  if (*rect) {
    // The rectangle arrives in the tool's page coordinates, while the resize operation takes PDF
    // coordinates, so it goes through the page geometry first.
    const Rect pdf = geometry->to_pdf_rect(**rect);
    operations.emplace_back(Op::ResizeComment{{pdf[0], pdf[1], pdf[2], pdf[3]}, ref->page, ref->index});
  }
  const auto move = get_point_arg(args, "move");
  if (!move) return std::unexpected(move.error());
  if (*move) {
    const Point to = geometry->to_pdf_point(**move);
    // `move` is an offset, but the geometry converts positions. Converting (0, 0) too and
    // subtracting it cancels the shift of the mapping and keeps its direction. If the mapping were
    // (x, 792 - y), a move of (10, 20) would give (10, 772) minus (0, 792), which is (10, -20).
    const Point origin = geometry->to_pdf_point({0, 0});
    operations.emplace_back(Op::MoveComment{ref->page, ref->index, {to[0] - origin[0], to[1] - origin[1]}});
  }

  // A call that names a comment but no change is an error, so the caller learns that nothing
  // happened and no empty batch reaches the engine.
  if (operations.empty()) {
    return std::unexpected(
        ToolError::invalid_argument("nothing to change: pass contents, color, opacity, width, rect or move"));
  }
  // A single change is applied under its own operation. Just two or more are wrapped in the batch
  // labelled "Edit comment".
  if (operations.size() == 1) return edited(session, args, operations.front());
  return edited(session, args, Op::Batch{"Edit comment", std::move(operations)});
}

// The text is required, the author is not. The author is checked first, so when both are wrong the
// author error is the one reported.
ToolResult handle_comment_reply(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  const auto author = author_arg(args);
  if (!author) return std::unexpected(author.error());
  const auto text = require_str_arg(args, "text");
  if (!text) return std::unexpected(text.error());
  return edited(session, args, Op::ReplyToComment{std::string(*text), *author, ref->page, ref->index});
}

// The status word is checked before the author, and an unknown word is quoted back in the error.
ToolResult handle_comment_set_status(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  const auto name = require_str_arg(args, "status");
  if (!name) return std::unexpected(name.error());
  const auto status = review_status_from_name(*name);
  if (!status) return std::unexpected(ToolError::invalid_argument("unknown status " + quote_text(*name)));
  const auto author = author_arg(args);
  if (!author) return std::unexpected(author.error());
  // The status travels as the number behind the enumerator, so renumbering ReviewStatus would
  // change what this operation means to its reader.
  return edited(session, args, Op::SetReviewStatus{*author, ref->page, ref->index, static_cast<std::uint8_t>(*status)});
}

ToolResult handle_comment_mark(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  // Leaving `marked` out sets the checkmark; clearing it takes an explicit false.
  const auto marked = flag_arg(args, "marked");
  if (!marked) return std::unexpected(marked.error());
  const auto author = author_arg(args);
  if (!author) return std::unexpected(author.error());
  return edited(session, args, Op::SetCheckmark{*author, ref->page, ref->index, *marked});
}

ToolResult handle_comment_lock(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  // Leaving `locked` out locks the comment, and false unlocks it. No author is read, since the
  // operation has no place for one.
  const auto locked = flag_arg(args, "locked");
  if (!locked) return std::unexpected(locked.error());
  return edited(session, args, Op::SetCommentLocked{ref->page, ref->index, *locked});
}

ToolResult handle_comment_delete(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  return edited(session, args, Op::DeleteComment{ref->page, ref->index});
}

// Unlike the other handlers here, this one doesn't go through edited(). It sets the state on the
// engine by document id, so it builds its own answer, which repeats the state just set. Without
// `hidden` the comments are hidden; false shows them again.
ToolResult handle_comments_hide(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto hidden = flag_arg(args, "hidden");
  if (!hidden) return std::unexpected(hidden.error());
  session.engine.set_comments_hidden((*document)->id, *hidden);
  return ToolOutputs{Json{{"hidden", *hidden}}};
}

// The table is static, so the returned span stays valid after the call. A new tool in this group
// needs a row here that pairs its name with its handler.
std::span<const HandlerRow> comment_review_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"comment_edit", handle_comment_edit},
      {"comment_reply", handle_comment_reply},
      {"comment_set_status", handle_comment_set_status},
      {"comment_mark", handle_comment_mark},
      {"comment_lock", handle_comment_lock},
      {"comment_delete", handle_comment_delete},
      {"comments_hide", handle_comments_hide},
  };
  return kRows;
}

}  // namespace quirelet::automation
