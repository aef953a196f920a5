// Bookmarks, addressed by their 1-based position path in the outline: bookmark_list,
// bookmark_add, bookmark_rename, bookmark_delete, bookmark_move and bookmark_set_page.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <variant>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;

// The organiser appends a bookmark given a position beyond the last child.
constexpr std::uint64_t kAtTheEnd = std::numeric_limits<std::uint64_t>::max();

// Converts only the element type. The positions are not shifted, so the argument readers must
// already deliver them 0-based, as the organiser expects.
engine::BookmarkPath to_bookmark_path(const std::vector<std::size_t>& positions) {
  return {positions.begin(), positions.end()};
}

// `position` as a 0-based place among the parent's children: absent is the end, and every
// value below 1 means the first place.
ArgResult<std::uint64_t> read_child_position(const Json& args) {
  const auto position = get_int_arg(args, "position");
  if (!position) return std::unexpected(position.error());
  if (!*position) return kAtTheEnd;
  // Raising to 1 before subtracting matters: position 3 gives 2, while 0 and -4 both give 0.
  // Without it, 0 would become -1 and wrap to the largest unsigned value, which is kAtTheEnd.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(**position, 1) - 1);
}

// Reads the bookmark that is to hold the added or moved one. With no "parent" the path is empty,
// which means no enclosing bookmark.
ArgResult<engine::BookmarkPath> read_parent(const Json& args) {
  const auto parent = get_position_list_arg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
  if (!*parent) return engine::BookmarkPath{};
  return to_bookmark_path(**parent);
}

// Writes a path the way the messages show it, adding first to each position. {0, 2} gives "[0, 2]"
// with first 0 and "[1, 3]" with first 1; an empty path gives "[]".
std::string bracketed(const engine::BookmarkPath& positions, std::uint64_t first) {
  std::string text = "[";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(positions[i] + first);
  }
  return text + "]";
}

// The organiser names a missing bookmark by its 0-based positions; the caller gave 1-based ones,
// so the message names the bookmark as the caller wrote it.
std::expected<Json, ToolError> naming_given_paths(std::expected<Json, ToolError> result,
                                                  std::initializer_list<const engine::BookmarkPath*> given) {
  // Successes and errors of any other kind pass through untouched; only a Failed error can be the
  // organiser's message.
  if (result || !std::holds_alternative<ToolError::Failed>(result.error().kind())) return result;
  constexpr std::string_view kMissing = "there is no bookmark at ";
  const std::string text = result.error().text();
  for (const engine::BookmarkPath* path : given) {
    // The whole text is compared, so kMissing has to match the organiser's wording exactly; if the
    // two drift apart, the 0-based message reaches the caller unchanged. For a path {1}, "there is
    // no bookmark at [1]" is replaced by "there is no bookmark at [2]".
    if (text == std::string(kMissing) + bracketed(*path, 0))
      return std::unexpected(ToolError::failure(std::string(kMissing) + bracketed(*path, 1)));
  }
  return result;
}

// Reads the outline from the document's inspection and applies no edit.
std::expected<Json, ToolError> list(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return Json{{"bookmarks", bookmark_tree_json((*document)->inspection.outline, {})}};
}

// Adds a bookmark to a page under the given parent. All the arguments are read before the edit, so
// a bad one changes nothing.
std::expected<Json, ToolError> add(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto parent = read_parent(args);
  if (!parent) return std::unexpected(parent.error());
  const auto position = read_child_position(args);
  if (!position) return std::unexpected(position.error());
  const auto title = require_str_arg(args, "title");
  if (!title) return std::unexpected(title.error());
  // The parent is the one existing bookmark this request names, so it is the only path whose
  // message may need rewriting. The pointer is used only during the call, while parent is still
  // alive.
  return naming_given_paths(
      apply_document_edit(session, args, EditOperation::AddBookmark{*parent, std::string(*title), *position, *page}),
      {&*parent});
}

std::expected<Json, ToolError> rename(ToolSession& session, const Json& args) {
  const auto path = require_bookmark_path_arg(args);
  if (!path) return std::unexpected(path.error());
  const auto title = require_str_arg(args, "title");
  if (!title) return std::unexpected(title.error());
  // Kept in a named variable because it is used twice: copied into the edit, and pointed to when
  // an error has to be reworded.
  const engine::BookmarkPath target = to_bookmark_path(*path);
  return naming_given_paths(
      apply_document_edit(session, args, EditOperation::RenameBookmark{target, std::string(*title)}), {&target});
}

std::expected<Json, ToolError> remove(ToolSession& session, const Json& args) {
  const auto path = require_bookmark_path_arg(args);
  if (!path) return std::unexpected(path.error());
  const engine::BookmarkPath target = to_bookmark_path(*path);
  return naming_given_paths(apply_document_edit(session, args, EditOperation::DeleteBookmark{target}), {&target});
}

// Moves a bookmark to a place under another parent. Leaving out "parent" does not keep the present
// one: the path is then empty, as it is when adding. Leaving out "position" puts the bookmark
// last.
std::expected<Json, ToolError> move(ToolSession& session, const Json& args) {
  const auto path = require_bookmark_path_arg(args);
  if (!path) return std::unexpected(path.error());
  const auto parent = read_parent(args);
  if (!parent) return std::unexpected(parent.error());
  const auto position = read_child_position(args);
  if (!position) return std::unexpected(position.error());
  const engine::BookmarkPath target = to_bookmark_path(*path);
  // Either the bookmark or its new parent may be missing, so both paths are offered for rewording.
  // If they are equal it makes no difference which one matches, since both give the same text.
  return naming_given_paths(apply_document_edit(session, args, EditOperation::MoveBookmark{target, *parent, *position}),
                            {&target, &*parent});
}

// Points an existing bookmark at another page. Only the bookmark's path is offered for rewording;
// an error in the page argument has already been returned by then.
std::expected<Json, ToolError> set_page(ToolSession& session, const Json& args) {
  const auto path = require_bookmark_path_arg(args);
  if (!path) return std::unexpected(path.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const engine::BookmarkPath target = to_bookmark_path(*path);
  return naming_given_paths(apply_document_edit(session, args, EditOperation::SetBookmarkDestination{target, *page}),
                            {&target});
}

}  // namespace

// The handlers from here on stand outside the unnamed namespace and so have external linkage. Each
// one only passes the Json or error of its helper above through json_output, which gives the
// ToolResult that HandlerRow expects.
ToolResult handle_bookmark_list(ToolSession& session, const Json& args) {
  return json_output(list(session, args));
}

ToolResult handle_bookmark_add(ToolSession& session, const Json& args) {
  return json_output(add(session, args));
}

ToolResult handle_bookmark_rename(ToolSession& session, const Json& args) {
  return json_output(rename(session, args));
}

ToolResult handle_bookmark_delete(ToolSession& session, const Json& args) {
  return json_output(remove(session, args));
}

ToolResult handle_bookmark_move(ToolSession& session, const Json& args) {
  return json_output(move(session, args));
}

ToolResult handle_bookmark_set_page(ToolSession& session, const Json& args) {
  return json_output(set_page(session, args));
}

// Pairs each tool name with its handler. The table is static, so the returned span stays valid
// after the call.
std::span<const HandlerRow> bookmark_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"bookmark_list", handle_bookmark_list},     {"bookmark_add", handle_bookmark_add},
      {"bookmark_rename", handle_bookmark_rename}, {"bookmark_delete", handle_bookmark_delete},
      {"bookmark_move", handle_bookmark_move},     {"bookmark_set_page", handle_bookmark_set_page},
  };
  return kRows;
}

}  // namespace quirelet::automation
