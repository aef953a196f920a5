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
// fewer pages or none. Each node is visited once, so loops and repeated kids cannot repeat a
// page or hang the walk; the walk stops quietly after a million distinct nodes.
[[nodiscard]] std::vector<PageEntry> flatten_page_tree(const cos::CosDocument& doc);

}  // namespace quirelet::pagetree
