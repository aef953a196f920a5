#pragma once
// Lists a document's pages once, in order, by a depth-first walk of the page tree that carries
// the inheritable attributes from each Pages node down to its kids.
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

// The page-tree nodes entered so far in one walk.
using PageTreeVisited = std::unordered_set<SyntaxObjectId, SyntaxObjectIdHash>;

// Walks `node` and appends its pages to `pages`. Returns true when the node's /Kids were
// walked, false when the node was skipped (too deep, already visited, or without /Kids).
// Malformed trees give fewer pages, never a failure: a kid that is not a dictionary ends the
// walk of its Kids array.
bool walk_page_tree(const SyntaxDict& node, std::vector<SyntaxPage>& pages, PageAttributes attributes,
                    SyntaxResources resources, PageTreeVisited& visited, std::size_t depth);

// The page at `index` (from 0) under the root `node`, found by following /Count down a single
// path, so that only the nodes on that path and their kids are read: a command that draws one
// page of a long document need not read every page of it. Nothing where what it reads shows
// that the walk above could list another page there: a node on the path without /Kids or /Count, counts of the kids
// that do not add up to their node's, a kid that is not a dictionary, a node entered twice, a
// path deeper than the walk goes, a kid node whose /Kids array is longer than its /Count, or an
// index past the root's /Count. The caller then walks the whole tree. A subtree off the path
// whose nodes miscount deeper down, with counts that still add up at its top, is taken at its
// word, as readers that find pages by their counts do.
[[nodiscard]] std::optional<SyntaxPage> find_counted_page(const SyntaxDict& node, std::uint64_t index,
                                                          SyntaxResources resources);

}  // namespace quirelet::pdf_syntax
