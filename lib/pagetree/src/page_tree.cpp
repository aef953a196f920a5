#include "quirelet/pagetree/page_tree.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "resolved.hpp"
#include "tree_rules.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::ObjectId;

// The attributes a page takes from its ancestors when it lacks them, in the order they are
// appended to the page's dictionary.
constexpr std::array<std::string_view, 4> kInheritedKeys{"Resources", "MediaBox", "CropBox", "Rotate"};

// All kids of one node inherit the same attributes, so they share one copy rather than each
// holding its own; a wide /Kids array under a large /Resources dictionary would otherwise cost
// kids × dictionary size.
using SharedAttributes = std::shared_ptr<const CosDictionary>;

struct PendingNode {
  ObjectId id;
  SharedAttributes inherited;
  bool leaving = false;  // all kids of the node are done: it is no longer an ancestor
};

std::uint64_t visit_key(ObjectId id) {
  return (std::uint64_t{id.number} << 16) | id.generation;
}

// The attributes the kids of `node` inherit: its own values over those it inherited itself. A
// node that sets none of them passes its inheritance on without a copy.
SharedAttributes child_attributes(const SharedAttributes& inherited, const CosDictionary& node) {
  if (std::ranges::none_of(kInheritedKeys, [&](std::string_view key) { return node.contains(key); })) {
    return inherited;
  }
  CosDictionary attributes = inherited->clone();
  for (std::string_view key : kInheritedKeys) {
    if (const cos::CosObject* value = node.get(key)) attributes.set(std::string(key), value->clone());
  }
  return std::make_shared<const CosDictionary>(std::move(attributes));
}

PageEntry make_page(const CosDictionary& node, const CosDictionary& attributes, ObjectId id) {
  PageEntry page{node.clone(), id};
  for (std::string_view key : kInheritedKeys) {
    if (page.dict.contains(key)) continue;
    if (const cos::CosObject* value = attributes.get(key)) page.dict.set(std::string(key), value->clone());
  }
  return page;
}

// The walk of the tree from its root, or none where the root cannot be walked: it is no
// dictionary, it has no /Kids array, or the walk went past the bound on its work.
std::optional<std::vector<PageEntry>> walk_tree(const CosDocument& doc, ObjectId root) {
  std::vector<PageEntry> pages;
  std::vector<PendingNode> stack{{root, std::make_shared<const CosDictionary>()}};
  // The nodes from the root down to the one being walked: a kid among them is a loop. A node
  // listed under two parents is no loop and is walked under each.
  std::unordered_set<std::uint64_t> ancestors;
  std::size_t entries = 0;
  const std::size_t limit = detail::entry_limit(doc);
  while (!stack.empty()) {
    const PendingNode node = std::move(stack.back());
    stack.pop_back();
    if (node.leaving) {
      ancestors.erase(visit_key(node.id));
      continue;
    }
    if (ancestors.contains(visit_key(node.id))) continue;
    const bool is_root = entries == 0;  // the root is the first entry a walk counts
    const cos::ObjectRef object = doc.get_object(node.id.number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) {
      if (is_root) return std::nullopt;
      continue;
    }
    if (++entries > limit) return std::nullopt;

    // The root is walked for its kids whatever it says it is.
    if (!is_root && !detail::is_intermediate(doc, *dict)) {
      // A page lacks exactly the keys it would take, so what its ancestors pass down completes it.
      pages.push_back(make_page(*dict, *node.inherited, node.id));
      continue;
    }
    const cos::CosObject* kids_value = dict->get("Kids");
    if (kids_value == nullptr) {
      if (is_root) return std::nullopt;
      continue;
    }
    const Resolved kids(doc, *kids_value);
    const cos::CosArray* items = kids->as_array();
    if (items == nullptr) {
      if (is_root) return std::nullopt;
      continue;
    }
    const SharedAttributes attributes = child_attributes(node.inherited, *dict);
    ancestors.insert(visit_key(node.id));
    stack.push_back({node.id, nullptr, true});
    // Pushed last to first so the first kid is taken next: pages come out in document order.
    for (auto item = items->rbegin(); item != items->rend(); ++item) {
      if (const ObjectId* kid = item->as_reference()) stack.push_back({*kid, attributes});
    }
  }
  return pages;
}

}  // namespace

std::vector<PageEntry> flatten_page_tree(const CosDocument& doc) {
  const auto root = detail::pages_root(doc);
  if (!root) return {};
  if (auto walked = walk_tree(doc, *root)) return std::move(*walked);
  std::vector<PageEntry> pages;
  for (const ObjectId id : detail::scanned_page_ids(doc)) {
    pages.push_back({doc.get_object(id.number)->dictionary_of()->clone(), id});
  }
  return pages;
}

}  // namespace quirelet::pagetree
