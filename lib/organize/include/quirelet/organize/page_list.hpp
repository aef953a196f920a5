#pragma once
// The flat, ordered page list every page operation works on, and the rewrite of the page tree
// from such a list as one root node over the pages.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

// One page: its id and its effective /Resources, /MediaBox, /CropBox and /Rotate (its own value or
// the nearest ancestor's), copied as stored: references stay references.
struct PageNode {
  cos::ObjectId id;
  cos::CosDictionary inherited;
};

// The root of the page tree: the catalog's /Pages reference. NoPageTree without one.
[[nodiscard]] std::expected<cos::ObjectId, OrganizeError> page_tree_root(const cos::CosDocument& doc);

// Every page in document order. Nodes met again, missing nodes, non-dictionaries and nodes past
// the millionth are skipped; direct dictionaries in /Kids are not pages.
[[nodiscard]] std::expected<std::vector<PageNode>, OrganizeError> collect_page_nodes(const cos::CosDocument& doc);

[[nodiscard]] std::expected<std::uint64_t, OrganizeError> page_count(const cos::CosDocument& doc);

// The effective /Rotate reduced into 0..359 (not rounded to quarter turns); an unusable value is 0.
[[nodiscard]] std::expected<std::int64_t, OrganizeError> page_rotation_at(const cos::CosDocument& doc,
                                                                          std::uint64_t index);

// Rewrites the tree as one root whose /Kids are exactly `pages` in order. Inherited values are
// pushed down onto pages that lack them, so removing them from the root changes no page.
[[nodiscard]] std::expected<void, OrganizeError> rebuild_page_tree(cos::CosDocument& doc,
                                                                   const std::vector<PageNode>& pages);

// The first index of `indices` that is not below `count`, as the error every operation taking a
// page list reports before it changes anything.
[[nodiscard]] std::expected<void, OrganizeError> check_page_indices(const std::vector<std::uint64_t>& indices,
                                                                    std::uint64_t count);

}  // namespace quirelet::organize
