#pragma once
// The outline as the bookmarks panel works on it: which items a search shows, what each row's
// menu offers, and the engine edit each of the user's requests becomes.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

using BookmarkPath = std::vector<std::uint64_t>;
// The items to show and open: every match of the search and all of its ancestors.
using BookmarkMatchSet = std::set<BookmarkPath>;

// The search text as the tree compares it: trimmed and lower-cased.
[[nodiscard]] std::string bookmark_query(std::string_view search_text);

// The paths whose lower-cased title contains `query`, with all their ancestors, and the
// selected item's path with its ancestors; an empty query matches nothing by itself.
[[nodiscard]] BookmarkMatchSet bookmark_matches(std::span<const render::OutlineItem> outline, std::string_view query,
                                                const std::optional<BookmarkPath>& selected);

// The item at `path`, or none when the path leads nowhere.
[[nodiscard]] const render::OutlineItem* outline_item(std::span<const render::OutlineItem> outline,
                                                      const BookmarkPath& path);

// A row's page label as it fits beside the title: its first 64 characters, and when cut or when
// `fits` refuses it, cut further character by character and ended with "…".
[[nodiscard]] std::string fit_page_label(std::string_view label, const std::function<bool(std::string_view)>& fits);

// How many levels of the tree a choice of the options menu leaves open: 0 none, 1 the top
// level, the largest value all.
struct ExpandRequest {
  std::uint64_t level = 0;
};

namespace bookmark_action {
struct New {};
struct StartRename {
  BookmarkPath path;
};
struct Rename {
  BookmarkPath path;
  std::string title;
};
struct SetToCurrentPage {
  BookmarkPath path;
};
struct Delete {
  BookmarkPath path;
};
struct MoveUp {
  BookmarkPath path;
};
struct MoveDown {
  BookmarkPath path;
};
struct Indent {
  BookmarkPath path;
};
struct Outdent {
  BookmarkPath path;
};
}  // namespace bookmark_action

using BookmarkAction = std::variant<bookmark_action::New, bookmark_action::StartRename, bookmark_action::Rename,
                                    bookmark_action::SetToCurrentPage, bookmark_action::Delete, bookmark_action::MoveUp,
                                    bookmark_action::MoveDown, bookmark_action::Indent, bookmark_action::Outdent>;

// The title being edited in place.
struct BookmarkRenameState {
  BookmarkPath path;
  std::string text;
  // Set once the editor's field has held the keyboard focus; losing it then commits.
  bool focused = false;
};

// The engine edit for an action on a document with `top_level_count` first-level items, shown
// at `current_page`; none for StartRename, which only starts the editor.
[[nodiscard]] std::optional<engine::EditOperation> bookmark_edit(const BookmarkAction& action,
                                                                 std::uint64_t top_level_count,
                                                                 std::uint64_t current_page);

// Which entries of a row's menu apply, from the row's index among `siblings` and its depth
// (1 for the top level).
struct BookmarkMenuRules {
  bool move_up = false;
  bool move_down = false;
  bool indent = false;
  bool outdent = false;
};
[[nodiscard]] BookmarkMenuRules bookmark_menu_rules(std::uint64_t index, std::uint64_t siblings, std::size_t depth);

}  // namespace quirelet::gui
