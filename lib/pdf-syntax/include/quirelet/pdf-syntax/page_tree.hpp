#pragma once
// Lists a document's pages once, in order, by a depth-first walk of the page tree that carries
// the inheritable attributes from each Pages node down to its kids.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/page.hpp"

namespace quirelet::pdf_syntax {

// Pages nodes nested deeper than this below the root are skipped with their subtrees.
inline constexpr std::size_t kMaxPageTreeDepth = 256;

// Far more pages and nodes than any real document lists; the bound on one walk's work, so a
// tree whose nodes are shared by many parents cannot make it run for ever.
inline constexpr std::size_t kMaxPageTreeEntries = 1'000'000;

// The bound for a file of `file_size` bytes: every node and page a sound tree lists takes a
// reference of its own in some /Kids array, so a small file listing more is repeating
// shared nodes, not holding pages.
[[nodiscard]] constexpr std::size_t page_tree_entry_limit(std::size_t file_size) noexcept {
  constexpr std::size_t kFloor = 4096;  // a small file may still share a node or two
  return std::min(kMaxPageTreeEntries, std::max(kFloor, file_size));
}

// What one walk has seen: the nodes on the path from the root to the node being walked (a kid
// among them is a cycle), and how many nodes and pages it has entered in all.
struct PageTreeVisited {
  std::unordered_set<SyntaxObjectId, SyntaxObjectIdHash> path;
  std::size_t entries = 0;
  std::size_t limit = kMaxPageTreeEntries;
  bool exhausted = false;  // the walk stopped at `limit`: its list is not the tree's
};

// Walks `node` and appends its pages to `pages`. Returns true when the node's /Kids were
// walked, false when the node was skipped (too deep, its own ancestor, or without /Kids).
// A kid is a node to walk when its /Type is /Pages or, whatever its /Type, when it lists kids in
// a /Kids array that is not empty; every other kid is a page, also one written directly inside
// /Kids. A node or page listed under several parents is listed under each, as often as it is
// listed. Malformed trees give fewer pages, never a failure: a kid that is not a dictionary
// (null, an integer, a missing object) is skipped and the rest of its Kids array walked.
bool walk_page_tree(const SyntaxDict& node, std::vector<SyntaxPage>& pages, PageAttributes attributes,
                    SyntaxResources resources, PageTreeVisited& visited, std::size_t depth);

// The page at `index` (from 0) under the root `node`, found by following /Count down a single
// path, so that only the nodes on that path and their kids are read: a command that draws one
// page of a long document need not read every page of it. Nothing where what it reads shows
// that the walk above could list another page there: a node on the path without /Kids or /Count, counts of the kids
// that do not add up to their node's, a kid that is not a dictionary, a kid that is its own ancestor, a
// path deeper than the walk goes, a kid node whose /Kids array is longer than its /Count, or an
// index past the root's /Count. The caller then walks the whole tree. A subtree off the path
// whose nodes miscount deeper down, with counts that still add up at its top, is taken at its
// word, as readers that find pages by their counts do.
[[nodiscard]] std::optional<SyntaxPage> find_counted_page(const SyntaxDict& node, std::uint64_t index,
                                                          SyntaxResources resources);

}  // namespace quirelet::pdf_syntax
