#pragma once
// Bookmarks: the five edits of the outline and the walk that other operations use to find them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

// Zero-based child indices from the top: [2, 0] is the first child of the third top-level item.
using BookmarkPath = std::vector<std::uint64_t>;

enum class OutlineErrorKind : std::uint8_t { NoSuchBookmark, MoveIntoItself, EmptyTitle, Organize, Cos };

struct OutlineError {
  OutlineErrorKind kind = OutlineErrorKind::EmptyTitle;
  BookmarkPath path;
  OrganizeError organize;
  cos::CosError cos;

  [[nodiscard]] static OutlineError no_such_bookmark(BookmarkPath path) {
    return {OutlineErrorKind::NoSuchBookmark, std::move(path), {}, {}};
  }
  [[nodiscard]] static OutlineError move_into_itself() { return {OutlineErrorKind::MoveIntoItself, {}, {}, {}}; }
  [[nodiscard]] static OutlineError empty_title() { return {OutlineErrorKind::EmptyTitle, {}, {}, {}}; }
  [[nodiscard]] static OutlineError from_organize(OrganizeError error) {
    return {OutlineErrorKind::Organize, {}, std::move(error), {}};
  }
  [[nodiscard]] static OutlineError not_dictionary(cos::ObjectId id) {
    return {OutlineErrorKind::Cos, {}, {}, cos::CosError::not_dictionary(id)};
  }

  // "there is no bookmark at [0, 2]", ...
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const OutlineError&, const OutlineError&) = default;
};

using IdSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// The catalog's /Outlines reference.
[[nodiscard]] std::optional<cos::ObjectId> find_outline_root(const cos::CosDocument& doc);

// The node's children through /First and /Next in order. `visited` is shared across one walk: an
// item met again ends the list, and no list grows once the set holds 100,000 ids.
[[nodiscard]] std::vector<cos::ObjectId> outline_children(const cos::CosDocument& doc, cos::ObjectId node,
                                                          IdSet& visited);

// Adds a bookmark to page `page` under `parent` at `position` (larger values append); returns its path.
[[nodiscard]] std::expected<BookmarkPath, OutlineError> add_bookmark(cos::CosDocument& doc, const BookmarkPath& parent,
                                                                     std::string_view title, std::uint64_t position,
                                                                     std::uint64_t page);
[[nodiscard]] std::expected<void, OutlineError> rename_bookmark(cos::CosDocument& doc, const BookmarkPath& path,
                                                                std::string_view title);
// Unlinks the bookmark with everything under it.
[[nodiscard]] std::expected<void, OutlineError> delete_bookmark(cos::CosDocument& doc, const BookmarkPath& path);
// `position` counts among the new parent's children after the bookmark was taken out.
[[nodiscard]] std::expected<BookmarkPath, OutlineError> move_bookmark(cos::CosDocument& doc, const BookmarkPath& path,
                                                                      const BookmarkPath& new_parent,
                                                                      std::uint64_t position);
[[nodiscard]] std::expected<void, OutlineError> set_bookmark_destination(cos::CosDocument& doc,
                                                                         const BookmarkPath& path, std::uint64_t page);

}  // namespace quirelet::organize
