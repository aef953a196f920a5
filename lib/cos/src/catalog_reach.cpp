// What the catalog names but the cross-reference index does not list at all: its own references
// and the nodes of its page tree. A chain cut short by a loop, or a section that forgot its
// /Prev, leaves such numbers behind while the objects are still in the file; saving would then
// write them as null and lose every page. Numbers a section marks free were deleted on purpose
// and are not gaps.
#include <algorithm>
#include <set>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos::detail {
namespace {

bool listed(const CosDocument& document, std::uint32_t number) {
  return document.xref_entry(number) != nullptr;
}

// The page-tree nodes below /Pages, breadth first; a node absent from the index is a gap and is
// not descended into.
void page_tree_gaps(const CosDocument& document, const CosDictionary& catalog, std::vector<std::uint32_t>& gaps) {
  const auto root = catalog.get_reference("Pages");
  if (!root) return;
  std::set<std::uint32_t> visited;
  std::vector<std::uint32_t> pending{root->number};
  while (!pending.empty()) {
    const std::uint32_t number = pending.back();
    pending.pop_back();
    if (!visited.insert(number).second) continue;
    if (!listed(document, number)) {
      gaps.push_back(number);
      continue;
    }
    const auto node = document.load_object(number);
    if (!node) continue;
    const CosDictionary* dict = (*node)->as_dictionary();
    const CosObject* kids = dict != nullptr ? dict->get("Kids") : nullptr;
    const CosArray* array = kids != nullptr ? kids->as_array() : nullptr;
    if (array == nullptr) continue;
    for (const CosObject& kid : *array) {
      if (const ObjectId* id = kid.as_reference()) pending.push_back(id->number);
    }
  }
}

// Hands the walk's decoded object streams to the loaded document, unless they are more than a
// reader of the whole document would hold.
void keep_walked_streams(const CosDocument& loaded, const CosDocument& walked) {
  ObjectStreamCache::Map streams;
  if (!DocumentInternals::object_stream_cache(walked).with_map([&](ObjectStreamCache::Map& map) { streams.swap(map); }))
    return;
  if (streams.size() > kMaxHeldStreams || held_stream_bytes(streams) > kMaxHeldStreamBytes) return;
  (void)DocumentInternals::object_stream_cache(loaded).with_map(
      [&](ObjectStreamCache::Map& map) { map.merge(streams); });  // an economy: a poisoned cache is left alone
}

}  // namespace

std::vector<std::uint32_t> catalog_gaps(const CosDocument& loaded) {
  // The walk reads through caches of its own: after loading, the document's cache holds only
  // what loading itself needed.
  CosDocument document = loaded.clone();
  document.reset_caches();
  std::vector<std::uint32_t> gaps;
  const auto root = document.root_id();
  if (!root) return gaps;
  const auto catalog = document.load_object(root->number);
  if (!catalog) return gaps;
  const CosDictionary* dict = (*catalog)->as_dictionary();
  if (dict == nullptr) return gaps;
  std::vector<ObjectId> named;
  (*catalog)->collect_references(named);
  for (const ObjectId& id : named) {
    if (!listed(document, id.number)) gaps.push_back(id.number);
  }
  page_tree_gaps(document, *dict, gaps);
  keep_walked_streams(loaded, document);
  std::sort(gaps.begin(), gaps.end());
  gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
  return gaps;
}

}  // namespace quirelet::cos::detail
