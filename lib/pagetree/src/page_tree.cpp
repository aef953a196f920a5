#include "quirelet/pagetree/page_tree.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "resolved.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::ObjectId;

// The attributes a page takes from its ancestors when it lacks them, in the order they are
// appended to the page's dictionary.
constexpr std::array<std::string_view, 4> kInheritedKeys{"Resources", "MediaBox", "CropBox", "Rotate"};

// Far more pages and nodes than any real document lists; a bound so a crafted file whose nodes
// are shared by many parents cannot make the walk run out of time or memory.
constexpr std::size_t kMaxEntries = 1'000'000;

// Each node and page of a tree without shared nodes is an object of its own, written in the
// file or added since: far more listings than that are a few shared nodes repeated, not pages.
std::size_t entry_limit(const CosDocument& doc) {
  constexpr std::size_t kFloor = 4096;  // a small document may still share a node or two
  const std::size_t objects = doc.source().size() + doc.next_number();
  return std::min(kMaxEntries, std::max(kFloor, objects));
}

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

std::optional<ObjectId> pages_root(const CosDocument& doc) {
  const auto root = doc.root_id();
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = doc.get_object(root->number);
  const CosDictionary* catalog_dict = catalog->dictionary_of();
  if (catalog_dict == nullptr) return std::nullopt;
  return catalog_dict->get_reference("Pages");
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

bool is_intermediate(const CosDictionary& node) {
  const auto type = node.get_name("Type");
  if (type == "Pages") return true;
  return node.contains("Kids") && type != "Page";
}

PageEntry make_page(const CosDictionary& node, const CosDictionary& attributes, ObjectId id) {
  PageEntry page{node.clone(), id};
  for (std::string_view key : kInheritedKeys) {
    if (page.dict.contains(key)) continue;
    if (const cos::CosObject* value = attributes.get(key)) page.dict.set(std::string(key), value->clone());
  }
  return page;
}

}  // namespace

std::vector<PageEntry> flatten_page_tree(const CosDocument& doc) {
  std::vector<PageEntry> pages;
  const auto root = pages_root(doc);
  if (!root) return pages;

  std::vector<PendingNode> stack{{*root, std::make_shared<const CosDictionary>()}};
  // The nodes from the root down to the one being walked: a kid among them is a loop. A node
  // listed under two parents is no loop and is walked under each.
  std::unordered_set<std::uint64_t> ancestors;
  std::size_t entries = 0;
  const std::size_t limit = entry_limit(doc);
  while (!stack.empty()) {
    const PendingNode node = std::move(stack.back());
    stack.pop_back();
    if (node.leaving) {
      ancestors.erase(visit_key(node.id));
      continue;
    }
    if (ancestors.contains(visit_key(node.id))) continue;
    if (++entries > limit) break;

    const cos::ObjectRef object = doc.get_object(node.id.number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) continue;

    if (!is_intermediate(*dict)) {
      // A page lacks exactly the keys it would take, so what its ancestors pass down completes it.
      pages.push_back(make_page(*dict, *node.inherited, node.id));
      continue;
    }
    const cos::CosObject* kids_value = dict->get("Kids");
    if (kids_value == nullptr) continue;
    const Resolved kids(doc, *kids_value);
    const cos::CosArray* items = kids->as_array();
    if (items == nullptr) continue;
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

}  // namespace quirelet::pagetree
