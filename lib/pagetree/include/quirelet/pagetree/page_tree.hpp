#pragma once
// The one walker of a document's page tree: every feature that works on pages finds them here,
// so all of them see the same pages in the same order with the same inherited attributes.
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree {

// One page: a copy of the page object's own dictionary to which each of /Resources, /MediaBox,
// /CropBox and /Rotate that the page lacks was appended, in that order, from its nearest
// ancestor that has it. Values are copies as found in the file: an inherited reference stays a
// reference.
struct PageEntry {
  cos::CosDictionary dict;
  cos::ObjectId id;
};

// The pages in document order (depth first, /Kids order). Never fails: a damaged tree gives
// fewer pages or none. The root is walked for its kids whatever its /Type; below it a kid is a
// node when its /Type is /Pages or, whatever its /Type, when its /Kids is an array that lists
// something, and a page otherwise. A page or node listed under several parents, or twice in one
// /Kids, is listed each time, as other readers show it; a kid that is its own ancestor is
// skipped, so a loop cannot hang the walk; kids that are not references to dictionaries are
// skipped (`make_page_tree_sound` gives those written inside /Kids a number of their own).
// Where the root is not a dictionary with a /Kids array, or the walk enters more nodes and pages
// than the document has bytes or objects (at least 4096, at most a million), the pages are what
// a scan of the file finds instead: every dictionary with /Contents typed /Page or not typed at
// all (no /Type, no /Subtype), in the order of the file. The renderer lists a file's pages by
// the same rules.
[[nodiscard]] std::vector<PageEntry> flatten_page_tree(const cos::CosDocument& doc);

}  // namespace quirelet::pagetree
