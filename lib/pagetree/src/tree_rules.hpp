#pragma once
// What the walker, the repair and the numbering of direct kids agree on: which objects are
// nodes of the tree, how far a walk may go, and which objects stand for pages where the tree
// cannot be read. The renderer reads a file by the same rules, so that the pages edited and
// saved are the pages shown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree::detail {

// A node whose kids are walked: one typed /Pages, or one of any type (none included) whose
// /Kids is an array that lists something. Other readers take a /Kids array for a node whatever
// /Type says; an empty /Kids on a page is a stray key.
[[nodiscard]] bool is_intermediate(const cos::CosDocument& doc, const cos::CosDictionary& node);

// The catalog's /Pages reference, or none without a catalog dictionary naming one.
[[nodiscard]] std::optional<cos::ObjectId> pages_root(const cos::CosDocument& doc);

// Nodes and pages a walk enters before it stops: as many as the file has bytes or the
// document has objects (at least 4096, at most a million). A tree without shared nodes gives
// every node and page a reference of its own in some /Kids array, so listing more than that is
// repeating shared nodes, not holding pages.
[[nodiscard]] std::size_t entry_limit(const cos::CosDocument& doc);

// The objects that stand for pages when the tree cannot be walked, in the order their bytes lie
// in the file (a member of an object stream at its stream's place): every dictionary with
// /Contents that is typed /Page or not typed at all (no /Type, no /Subtype).
[[nodiscard]] std::vector<cos::ObjectId> scanned_page_ids(const cos::CosDocument& doc);

}  // namespace quirelet::pagetree::detail
