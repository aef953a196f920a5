#pragma once
// The document passes of an optimizer run after its image stage: discarding thumbnails,
// alternate images, tags and print settings; removing links and bookmark targets that point
// nowhere; dropping named destinations nothing refers to; and Flate for unencoded streams.
// Each stores new versions under the objects' own numbers and never deletes an object.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/optimize/options.hpp"

namespace quirelet::optimize {

using PageIds = std::vector<cos::ObjectId>;

// Each returns the number of things it removed or compressed.
[[nodiscard]] std::expected<std::uint64_t, cos::CosError> discard_thumbnails(cos::CosDocument& document,
                                                                             const PageIds& pages);
[[nodiscard]] std::uint64_t discard_alternate_images(cos::CosDocument& document);
// True when a structure tree was removed.
[[nodiscard]] std::expected<bool, cos::CosError> discard_tags(cos::CosDocument& document, cos::ObjectId catalog,
                                                              const PageIds& pages);
[[nodiscard]] std::expected<std::uint64_t, cos::CosError> discard_print_settings(cos::CosDocument& document,
                                                                                 cos::ObjectId catalog);

struct LinkCleanup {
  std::uint64_t links = 0;
  std::uint64_t bookmarks = 0;
};
[[nodiscard]] std::expected<LinkCleanup, cos::CosError> remove_invalid_links(cos::CosDocument& document,
                                                                             const PageIds& pages);
[[nodiscard]] std::uint64_t flate_unencoded(cos::CosDocument& document);

// One entry of a name tree: the key's bytes and its value as stored (a reference stays one).
struct NameTreeEntry {
  std::string key;
  cos::CosObject value;
};
// Every entry reachable from `root`, breadth first, to 64 levels, each node read once.
[[nodiscard]] std::vector<NameTreeEntry> flatten_name_tree(const cos::CosDocument& document,
                                                           const cos::CosObject& root);
// The /Dests value of the catalog's /Names, when /Names resolves to a dictionary that has one.
[[nodiscard]] std::optional<cos::CosObject> names_dests_root(const cos::CosDocument& document,
                                                             const cos::CosDictionary& catalog);
[[nodiscard]] std::expected<std::uint64_t, cos::CosError> remove_unreferenced_destinations(cos::CosDocument& document);

}  // namespace quirelet::optimize
