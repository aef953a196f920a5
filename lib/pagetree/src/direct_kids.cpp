// Pages and nodes written inside a /Kids array instead of as objects of their own.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quirelet/pagetree/page_tree_repair.hpp"
#include "tree_rules.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

// The dictionary of a node's own copy, for a dictionary or a stream.
CosDictionary* dictionary_in(CosObject& object) {
  if (CosDictionary* dict = object.as_dictionary()) return dict;
  cos::CosStream* stream = object.as_stream();
  return stream != nullptr ? &stream->dict : nullptr;
}

// Gives each dictionary among `kids` an object of its own under `parent`. Nothing when none is
// written in place.
std::optional<CosArray> numbered(CosDocument& doc, const CosArray& kids, ObjectId parent) {
  bool any = false;
  CosArray out;
  out.reserve(kids.size());
  for (const CosObject& kid : kids) {
    const CosDictionary* direct = kid.as_dictionary();
    if (direct == nullptr) {
      out.push_back(kid);
      continue;
    }
    CosDictionary own = direct->clone();
    own.set("Parent", CosObject(parent));
    out.emplace_back(ObjectId{doc.add_object(CosObject(std::move(own))), 0});
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

}  // namespace

std::size_t number_direct_kids(CosDocument& doc) {
  const auto root = detail::pages_root(doc);
  if (!root) return 0;
  const std::size_t limit = detail::entry_limit(doc);
  std::size_t made = 0;
  std::vector<ObjectId> pending{*root};
  std::unordered_set<std::uint32_t> visited;  // a node listed twice has its kids numbered once
  while (!pending.empty() && visited.size() < limit) {
    const ObjectId id = pending.back();
    pending.pop_back();
    const bool is_root = visited.empty();
    if (!visited.insert(id.number).second) continue;
    const cos::ObjectRef object = doc.get_object(id.number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr || (!is_root && !detail::is_intermediate(doc, *dict))) continue;
    const CosObject* kids_value = dict->get("Kids");
    if (kids_value == nullptr) continue;

    // The array is written in the node, or is an object of its own that is changed instead.
    const ObjectId* array_id = kids_value->as_reference();
    const cos::ObjectRef array_object = array_id != nullptr ? doc.get_object(array_id->number) : nullptr;
    const CosArray* kids = array_id != nullptr ? array_object->as_array() : kids_value->as_array();
    if (kids == nullptr) continue;
    std::optional<CosArray> renumbered = numbered(doc, *kids, id);
    if (renumbered) {
      made += static_cast<std::size_t>(
          std::ranges::count_if(*kids, [](const CosObject& kid) { return kid.as_dictionary() != nullptr; }));
      kids = &*renumbered;
    }
    for (auto kid = kids->rbegin(); kid != kids->rend(); ++kid) {
      if (const ObjectId* kid_id = kid->as_reference()) pending.push_back(*kid_id);
    }
    if (!renumbered) continue;
    if (array_id != nullptr) {
      doc.replace_object(array_id->number, CosObject(std::move(*renumbered)));
      continue;
    }
    CosObject node = *object;
    dictionary_in(node)->set("Kids", CosObject(std::move(*renumbered)));
    doc.replace_object(id.number, std::move(node));
  }
  return made;
}

}  // namespace quirelet::pagetree
