/*
 * Looks up named destinations in a PDF catalog and rewrites destinations so that they point at
 * copied pages. A lookup tries the catalog's /Dests dictionary first and then the /Dests name tree
 * under /Names. It runs either directly through find_named_destination or through
 * NamedDestinations, which reads both places once into maps; the two must keep the same precedence
 * and walk order to give the same answers. map_destination sits on top: it follows names,
 * dictionaries and references down to an array, then swaps that array's page through the id map.
 */
#include "quirelet/organize/destinations.hpp"

#include "cos_access.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

namespace {

// Depth 32 itself is still read, so a tree may have 33 levels, counting the root as 0.
constexpr std::uint8_t kMaxTreeDepth = 32;
// Levels 0 to 4 are handled. A string that names a dictionary whose /D is an array takes three of
// them: the string at 0, the dictionary at 1, the array at 2.
constexpr std::uint8_t kMaxDestinationDepth = 5;

std::string_view key_bytes(const CosObject& object) {
  if (const cos::CosString* string = object.as_string()) return string->view();
  if (const cos::CosName* name = object.as_name()) return name->bytes;
  return {};
}

// A tree whose /Kids list the same nodes again and again would otherwise be searched an
// exponential number of times within the depth limit.
constexpr std::size_t kMaxTreeNodes = 100'000;

// Searches depth first, a node's own /Names before its /Kids, and compares keys one by one without
// relying on sort order or /Limits. The budget is a reference shared by the whole recursion, so
// siblings draw on the same count; once it is spent, the result looks the same as a missing key.
std::optional<CosObject> find_in_tree(const CosDocument& doc, const CosObject& node, std::string_view key,
                                      std::uint8_t depth, std::size_t& budget) {
  if (depth > kMaxTreeDepth || budget == 0) return std::nullopt;
  --budget;
  const auto resolved = doc.resolve(node);
  const CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  // Arrays are read in place: a tree leaf can hold thousands of names and is searched once per
  // destination.
  if (const CosObject* names_value = dict->get("Names")) {
    const auto names_object = doc.resolve(*names_value);
    if (const cos::CosArray* names = names_object->as_array()) {
      // Keys and values alternate. The i + 1 bound drops a last key without a value: with 5
      // elements the pairs at 0 and 2 are read and element 4 is ignored.
      for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
        const CosObject& name_key = (*names)[i];
        const cos::CosString* string = name_key.as_string();
        // Declared outside the branch because string points into the resolved object, which has to
        // stay alive until the comparison below.
        cos::ObjectRef held;
        if (string == nullptr && name_key.as_reference() != nullptr) {
          held = doc.resolve(name_key);
          string = held->as_string();
        }
        if (string != nullptr && string->view() == key) return *doc.resolve((*names)[i + 1]);
      }
    }
  }
  if (const CosObject* kids_value = dict->get("Kids")) {
    const auto kids_object = doc.resolve(*kids_value);
    if (const cos::CosArray* kids = kids_object->as_array()) {
      for (const CosObject& kid : *kids) {
        if (auto found = find_in_tree(doc, kid, key, static_cast<std::uint8_t>(depth + 1), budget)) return found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CosObject> find_in_name_tree(const CosDocument& doc, const CosObject& node, std::string_view key,
                                           std::uint8_t depth) {
  std::size_t budget = kMaxTreeNodes;
  return find_in_tree(doc, node, key, depth, budget);
}

std::optional<CosObject> find_named_destination(const CosDocument& doc, std::string_view name) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const auto catalog_object = doc.get_object(root->number);
  const CosDictionary* catalog = catalog_object->as_dictionary();
  if (catalog == nullptr) return std::nullopt;
  if (const auto dests = detail::resolve_dictionary(doc, catalog->get("Dests"))) {
    if (const CosObject* value = dests->get(name)) return *doc.resolve(*value);
  }
  if (const auto names = detail::resolve_dictionary(doc, catalog->get("Names"))) {
    if (const CosObject* tree = names->get("Dests")) return find_in_name_tree(doc, *tree, name, 0);
  }
  return std::nullopt;
}

// Each early return leaves tree_complete_ untouched, so what was indexed up to then counts as the
// whole answer.
NamedDestinations::NamedDestinations(const CosDocument& doc) : doc_(doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return;
  const auto catalog_object = doc.get_object(root->number);
  const CosDictionary* catalog = catalog_object->as_dictionary();
  if (catalog == nullptr) return;
  if (const auto dests = detail::resolve_dictionary(doc, catalog->get("Dests"))) {
    for (const cos::CosDictEntry& entry : dests->entries()) dests_.try_emplace(entry.key, entry.value);
  }
  const auto names = detail::resolve_dictionary(doc, catalog->get("Names"));
  const CosObject* tree = names ? names->get("Dests") : nullptr;
  if (tree == nullptr) return;
  // The tree is walked in the order of the search, so the first value met for a key is the one
  // the search finds.
  std::size_t budget = kMaxTreeNodes;
  std::vector<std::pair<CosObject, std::uint8_t>> stack{{*tree, 0}};
  while (!stack.empty()) {
    auto [node, depth] = std::move(stack.back());
    stack.pop_back();
    // Tested before the budget is charged, as in find_in_tree, so nodes that are too deep cost
    // nothing in either walk.
    if (depth > kMaxTreeDepth) continue;
    if (budget == 0) {
      tree_complete_ = false;
      break;
    }
    --budget;
    const auto resolved = doc.resolve(node);
    const CosDictionary* dict = resolved->dictionary_of();
    if (dict == nullptr) continue;
    if (const CosObject* names_value = dict->get("Names")) {
      const auto names_object = doc.resolve(*names_value);
      if (const cos::CosArray* pairs = names_object->as_array()) {
        for (std::size_t i = 0; i + 1 < pairs->size(); i += 2) {
          const auto key = doc.resolve((*pairs)[i]);
          if (const cos::CosString* string = key->as_string()) {
            // try_emplace keeps the first value of a repeated key. The value is stored unresolved;
            // find resolves it on lookup.
            tree_.try_emplace(std::string(string->view()), (*pairs)[i + 1]);
          }
        }
      }
    }
    if (const CosObject* kids_value = dict->get("Kids")) {
      const auto kids_object = doc.resolve(*kids_value);
      if (const cos::CosArray* kids = kids_object->as_array()) {
        // Pushed in reverse because the stack pops its last entry first: for kids A and B, B goes
        // in before A, so A and its subtree are read before B.
        for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
          stack.emplace_back(*it, static_cast<std::uint8_t>(depth + 1));
        }
      }
    }
  }
}

std::optional<CosObject> NamedDestinations::find(std::string_view name) const {
  if (const auto it = dests_.find(std::string(name)); it != dests_.end()) return *doc_.resolve(it->second);
  if (const auto it = tree_.find(std::string(name)); it != tree_.end()) return *doc_.resolve(it->second);
  // A tree too large to index is searched the slow way.
  if (!tree_complete_) return find_named_destination(doc_, name);
  return std::nullopt;
}

// Returns nothing when the destination cannot be followed to an array or its page is not in
// page_map, as for a link to a page that was not copied. Each step, references included, uses up
// one level, so names or references that lead back to themselves end at the depth limit.
std::optional<CosObject> map_destination(const CosDocument& doc, const IdMap& page_map, const CosObject& value,
                                         std::uint8_t depth, const NamedDestinations* names) {
  if (depth >= kMaxDestinationDepth) return std::nullopt;
  const auto next = static_cast<std::uint8_t>(depth + 1);
  switch (value.kind()) {
    case cos::CosKind::String:
    case cos::CosKind::Name: {
      const auto found =
          names != nullptr ? names->find(key_bytes(value)) : find_named_destination(doc, key_bytes(value));
      if (!found) return std::nullopt;
      return map_destination(doc, page_map, *found, next, names);
    }
    case cos::CosKind::Array: {
      const cos::CosArray& array = *value.as_array();
      // The first element must be a page reference; an array that starts with a page number is
      // refused.
      if (array.empty() || array.front().as_reference() == nullptr) return std::nullopt;
      const auto page = page_map.find(*array.front().as_reference());
      if (page == page_map.end()) return std::nullopt;
      cos::CosArray mapped = array;
      // The other elements stay as they are: with 12 mapped to 3, [12 0 R /XYZ 0 700 0] becomes [3
      // 0 R /XYZ 0 700 0].
      mapped.front() = CosObject(page->second);
      return CosObject(std::move(mapped));
    }
    case cos::CosKind::Dictionary: {
      const CosObject* d = value.as_dictionary()->get("D");
      if (d == nullptr || next == kMaxDestinationDepth) return std::nullopt;
      return map_destination(doc, page_map, *d, next, names);
    }
    case cos::CosKind::Reference:
      return map_destination(doc, page_map, *doc.get_object(value.as_reference()->number), next, names);
    default: return std::nullopt;
  }
}

}  // namespace quirelet::organize
