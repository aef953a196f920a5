/*
 * Holds the bookmark panel's logic apart from its drawing. Items are addressed by paths of child
 * indices from the top level down, and an empty path stands for the root. The search text is
 * normalised first, then matched against titles to give the set of rows to show; a row's action
 * becomes an engine edit that is only described here, not applied. Paths are positions, so they
 * hold only for the outline they were taken from.
 */
#include "panels/bookmark_tree.hpp"

#include <limits>

#include "quirelet/base/utf.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// For {2, 0, 1} this adds {2}, {2, 0} and {2, 0, 1}; the set absorbs prefixes shared by several
// matches.
void insert_with_ancestors(BookmarkMatchSet& set, const BookmarkPath& path) {
  for (std::size_t length = 1; length <= path.size(); ++length) {
    set.insert(BookmarkPath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length)));
  }
}

BookmarkPath parent_of(const BookmarkPath& path) {
  return path.empty() ? BookmarkPath{} : BookmarkPath(path.begin(), path.end() - 1);
}

}  // namespace

std::string bookmark_query(std::string_view search_text) {
  return forms::detail::lower_text(base::trim_unicode_white_space(search_text));
}

// Expects a query already lower-cased by bookmark_query, since only the titles are folded here.
BookmarkMatchSet bookmark_matches(std::span<const render::OutlineItem> outline, std::string_view query,
                                  const std::optional<BookmarkPath>& selected) {
  BookmarkMatchSet set;
  if (!query.empty()) {
    // An explicit stack: outlines from outside can nest deeper than the call stack should go.
    std::vector<std::pair<const render::OutlineItem*, BookmarkPath>> stack;
    for (std::size_t i = outline.size(); i-- > 0;) stack.emplace_back(&outline[i], BookmarkPath{i});
    while (!stack.empty()) {
      // Moved out into a local pair before the pop, because the pushes below can reallocate the
      // stack.
      auto [item, path] = std::move(stack.back());
      stack.pop_back();
      if (forms::detail::lower_text(item->title).find(query) != std::string::npos) insert_with_ancestors(set, path);
      for (std::size_t c = item->children.size(); c-- > 0;) {
        BookmarkPath child = path;
        child.push_back(c);
        stack.emplace_back(&item->children[c], std::move(child));
      }
    }
  }
  // Outside the query test, so the selection stays in the set even when its title does not match.
  if (selected && !selected->empty()) insert_with_ancestors(set, *selected);
  return set;
}

// The result points into the caller's outline and lives no longer than it; an empty path gives
// null.
const render::OutlineItem* outline_item(std::span<const render::OutlineItem> outline, const BookmarkPath& path) {
  const render::OutlineItem* item = nullptr;
  std::span<const render::OutlineItem> level = outline;
  for (const std::uint64_t index : path) {
    if (index >= level.size()) return nullptr;
    item = &level[index];
    level = item->children;
  }
  return item;
}

std::string fit_page_label(std::string_view label, const std::function<bool(std::string_view)>& fits) {
  constexpr std::size_t kMostCharacters = 64;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so starts holds the offsets where
    // characters begin and no cut splits one.
    if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  std::string text(label);
  bool cut = false;
  if (starts.size() > kMostCharacters) {
    text.resize(starts[kMostCharacters]);
    starts.resize(kMostCharacters);
    cut = true;
  }
  if (!cut && fits(text)) return text;
  while (!starts.empty() && !fits(text + "…")) {
    // The last offset is where the last kept character begins, so resizing to it drops just that
    // character. If nothing fits, the bare ellipsis is returned.
    text.resize(starts.back());
    starts.pop_back();
  }
  return text + "…";
}

std::optional<EditOperation> bookmark_edit(const BookmarkAction& action, std::uint64_t top_level_count,
                                           std::uint64_t current_page) {
  using namespace bookmark_action;
  constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
  return std::visit(
      [&](const auto& a) -> std::optional<EditOperation> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, New>) {
          // The empty path puts the new item at the top level, and the count is the index just
          // past its last item.
          return EditOperation::AddBookmark{{}, "Untitled", top_level_count, current_page};
        } else if constexpr (std::is_same_v<A, StartRename>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, Rename>) {
          return EditOperation::RenameBookmark{a.path, a.title};
        } else if constexpr (std::is_same_v<A, SetToCurrentPage>) {
          return EditOperation::SetBookmarkDestination{a.path, current_page};
        } else if constexpr (std::is_same_v<A, Delete>) {
          return EditOperation::DeleteBookmark{a.path};
        } else {
          // Guards the back() call below, which is undefined on an empty path.
          if (a.path.empty()) return std::nullopt;
          const std::uint64_t index = a.path.back();
          if constexpr (std::is_same_v<A, MoveUp>) {
            return EditOperation::MoveBookmark{a.path, parent_of(a.path), index == 0 ? 0 : index - 1};
          } else if constexpr (std::is_same_v<A, MoveDown>) {
            return EditOperation::MoveBookmark{a.path, parent_of(a.path), index + 1};
          } else if constexpr (std::is_same_v<A, Indent>) {
            // A first child names itself as the new parent: the engine refuses that, and says so.
            BookmarkPath sibling = parent_of(a.path);
            // For {3, 2} the new parent is {3, 1}, the sibling just above.
            sibling.push_back(index == 0 ? 0 : index - 1);
            return EditOperation::MoveBookmark{a.path, std::move(sibling), kLast};
          } else {
            // A top-level item has no level to move out to. For {3, 1} the parent is {3}, so the
            // target is the top level at index 4, just after the old parent. This last branch also
            // takes any path-bearing action added to the variant without a case of its own.
            if (a.path.size() < 2) return std::nullopt;
            const BookmarkPath parent = parent_of(a.path);
            return EditOperation::MoveBookmark{a.path, parent_of(parent), parent.back() + 1};
          }
        }
      },
      action);
}

BookmarkMenuRules bookmark_menu_rules(std::uint64_t index, std::uint64_t siblings, std::size_t depth) {
  // The first of three top-level rows can only move down. Adding 1 to index avoids the wrap that
  // siblings - 1 would have at zero.
  return {.move_up = index != 0, .move_down = index + 1 < siblings, .indent = index != 0, .outdent = depth > 1};
}

}  // namespace quirelet::gui
