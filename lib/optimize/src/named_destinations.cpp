// Named destinations that nothing in the document names are dropped from the destination name
// tree (rewritten as one flat node) and from the catalog's older /Dests dictionary.
#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>

#include "object_edit.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/optimize/passes.hpp"

namespace quirelet::optimize {
namespace {

// Counted in Kids levels: the root is depth 0, a node at depth 64 is still read, and one at 65 is
// passed over together with whatever hangs below it.
constexpr std::uint64_t kMaxNameTreeDepth = 64;

using NameSet = std::unordered_set<std::string>;

// Names and strings go into one set as raw bytes, so /Intro and (Intro) count as the same
// destination. A null value means the key was absent. An explicit destination, given as an array,
// matches neither kind and adds nothing.
void add_name(NameSet& names, const cos::CosObject* value) {
  if (value == nullptr) return;
  if (const auto* name = value->as_name()) names.insert(name->bytes);
  if (const auto* string = value->as_string()) names.insert(std::string(string->view()));
}

// D is read only beside a go-to action's S, because other kinds of dictionary use D for unrelated
// things. GoToR and GoToE point into another file, yet a name they use also keeps a local
// destination of the same name, which errs towards keeping.
void examine(NameSet& names, const cos::CosDictionary& dict) {
  add_name(names, dict.get("Dest"));
  const auto action = dict.get_name("S");
  if (action == "GoTo" || action == "GoToR" || action == "GoToE") add_name(names, dict.get("D"));
}

// Names the object's direct values refer to; references are never followed, since every object
// is scanned by itself.
void collect_destination_names(NameSet& names, const cos::CosObject& object) {
  // The pointers lead into `object` itself, so it must not be modified during the walk. The
  // visiting order is irrelevant because the results land in a set.
  std::vector<const cos::CosObject*> stack{&object};
  while (!stack.empty()) {
    const cos::CosObject* value = stack.back();
    stack.pop_back();
    const cos::CosDictionary* dict = nullptr;
    if (const cos::CosArray* array = value->as_array()) {
      for (const cos::CosObject& item : *array) stack.push_back(&item);
    } else if ((dict = value->as_dictionary()) == nullptr) {
      // For a stream just the dictionary is searched; its data is not looked at.
      if (const cos::CosStream* stream = value->as_stream()) dict = &stream->dict;
    }
    if (dict == nullptr) continue;
    examine(names, *dict);
    for (const auto& entry : dict->entries()) stack.push_back(&entry.value);
  }
}

// Name tree keys must be in byte order for readers to search them. The casts matter where char is
// signed: byte 0xE9 would compare as -23 and land before 'A' (65), while as unsigned it is 233 and
// comes after.
bool key_before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Returns how many entries were dropped, and leaves the document untouched when that is 0.
// `catalog` must be a copy of the dictionary held by object `root`, since pointers into it are
// used while the document is being edited.
std::expected<std::uint64_t, cos::CosError> clean_name_tree(cos::CosDocument& document, cos::ObjectId root,
                                                            const cos::CosDictionary& catalog,
                                                            const NameSet& referenced) {
  const std::optional<cos::CosObject> tree = names_dests_root(document, catalog);
  if (!tree) return 0;
  // Cannot be null here: names_dests_root returns a tree only when the catalog has a Names entry.
  const cos::CosObject* names_value = catalog.get("Names");
  std::vector<NameTreeEntry> entries = flatten_name_tree(document, *tree);
  const std::size_t total = entries.size();
  std::erase_if(entries, [&](const NameTreeEntry& entry) { return !referenced.contains(entry.key); });
  // With nothing to drop, the tree keeps its existing nodes instead of being flattened for no
  // gain.
  if (entries.size() == total) return 0;
  // flatten_name_tree delivers entries level by level, which need not be key order, so they are
  // sorted before being written as one node. The stable sort keeps entries with equal keys in the
  // order they were found.
  std::ranges::stable_sort(entries, key_before, &NameTreeEntry::key);
  cos::CosArray flat;
  for (NameTreeEntry& entry : entries) {
    // A Names array alternates key and value, so each entry must add exactly these two items in
    // this order.
    flat.push_back(cos::CosObject::new_string(entry.key));
    flat.push_back(std::move(entry.value));
  }
  cos::CosDictionary node;
  // A lone root node needs no Limits. If no entry survived, the array is simply empty.
  node.set("Names", std::move(flat));
  const cos::ObjectId node_id{document.add_object(std::move(node)), 0};
  std::expected<void, cos::CosError> stored;
  // The Names dictionary may be an object of its own or sit directly in the catalog. The edit has
  // to go to whichever object holds it; `names_ref` points into the catalog copy, not into the
  // object being replaced.
  if (const cos::ObjectId* names_ref = names_value->as_reference()) {
    stored = edit_dictionary(document, *names_ref, [&](cos::CosDictionary& d) { d.set("Dests", node_id); });
  } else {
    // A direct Names dictionary has no object number, so the catalog is rewritten and the change
    // is made inside its new copy.
    stored = edit_dictionary(document, root, [&](cos::CosDictionary& d) {
      if (cos::CosObject* direct = d.get_mut("Names"))
        if (cos::CosDictionary* inner = direct->as_dictionary()) inner->set("Dests", node_id);
    });
  }
  if (!stored) return std::unexpected(stored.error());
  // With 10 entries found and 7 kept, this gives 3.
  return total - entries.size();
}

// Does for the older dictionary what clean_name_tree does for the tree. Its keys are names, which
// the shared set already holds as plain bytes.
std::expected<std::uint64_t, cos::CosError> clean_catalog_dests(cos::CosDocument& document, cos::ObjectId root,
                                                                const cos::CosDictionary& catalog,
                                                                const NameSet& referenced) {
  const cos::CosObject* dests_value = catalog.get("Dests");
  if (dests_value == nullptr) return 0;
  const cos::ObjectRef dests = document.resolve(*dests_value);
  const cos::CosDictionary* old_dict = dests->dictionary_of();
  if (old_dict == nullptr) return 0;
  cos::CosDictionary kept;
  std::uint64_t removed = 0;
  for (const auto& entry : old_dict->entries()) {
    if (referenced.contains(entry.key))
      kept.set(entry.key, entry.value);
    else
      ++removed;
  }
  if (kept.size() == old_dict->size()) return 0;
  if (const cos::ObjectId* ref = dests_value->as_reference()) {
    // Reusing the object number keeps the catalog's reference valid, so the catalog needs no edit.
    document.replace_object(ref->number, cos::CosObject(std::move(kept)));
    return removed;
  }
  // edit_dictionary fetches the catalog again, so a Names change just stored by clean_name_tree
  // survives. Writing back the `catalog` copy would undo it.
  auto stored = edit_dictionary(document, root, [&](cos::CosDictionary& d) { d.set("Dests", std::move(kept)); });
  if (!stored) return std::unexpected(stored.error());
  return removed;
}

}  // namespace

// The result is left unresolved: when Dests is a reference, the caller gets that reference, which
// lets flatten_name_tree record the root among the visited nodes.
std::optional<cos::CosObject> names_dests_root(const cos::CosDocument& document, const cos::CosDictionary& catalog) {
  const cos::CosObject* names_value = catalog.get("Names");
  if (names_value == nullptr) return std::nullopt;
  const cos::ObjectRef names = document.resolve(*names_value);
  const cos::CosDictionary* names_dict = names->dictionary_of();
  const cos::CosObject* tree = names_dict != nullptr ? names_dict->get("Dests") : nullptr;
  if (tree == nullptr) return std::nullopt;
  return tree->clone();
}

// Walks the tree breadth first. Keys are resolved to strings, but values are copied as they stand,
// so a destination stored by reference stays a reference when the tree is rewritten.
std::vector<NameTreeEntry> flatten_name_tree(const cos::CosDocument& document, const cos::CosObject& root) {
  std::vector<NameTreeEntry> result;
  std::deque<std::pair<cos::CosObject, std::uint64_t>> queue;
  queue.emplace_back(root, 0);
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
  while (!queue.empty()) {
    auto [item, depth] = std::move(queue.front());
    queue.pop_front();
    if (depth > kMaxNameTreeDepth) continue;
    // A node reached by reference is read once, which ends cycles and stops shared nodes from
    // yielding their entries twice. Direct nodes have no id to remember and pass straight through.
    if (const cos::ObjectId* ref = item.as_reference(); ref != nullptr && !visited.insert(*ref).second) continue;
    const cos::ObjectRef node = document.resolve(item);
    const cos::CosDictionary* dict = node->dictionary_of();
    if (dict == nullptr) continue;
    if (const cos::CosObject* names = dict->get("Names")) {
      const cos::ObjectRef pairs = document.resolve(*names);
      if (const cos::CosArray* array = pairs->as_array()) {
        // Testing i + 1 ignores a last key without a value: 5 items give the pairs 0/1 and 2/3. It
        // also avoids the wrap that size() - 1 would cause on an empty array.
        for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
          const cos::ObjectRef key = document.resolve((*array)[i]);
          if (const cos::CosString* text = key->as_string())
            result.push_back({std::string(text->view()), (*array)[i + 1]});
        }
      }
    }
    // Not an alternative to Names: a node carrying both contributes its own pairs and its
    // children.
    if (const cos::CosObject* kids = dict->get("Kids")) {
      const cos::ObjectRef list = document.resolve(*kids);
      if (const cos::CosArray* array = list->as_array())
        for (const cos::CosObject& kid : *array) queue.emplace_back(kid, depth + 1);
    }
  }
  return result;
}

std::expected<std::uint64_t, cos::CosError> remove_unreferenced_destinations(cos::CosDocument& document) {
  const cos::CosObject* root_value = document.trailer().get("Root");
  const cos::ObjectId* root = root_value != nullptr ? root_value->as_reference() : nullptr;
  // A missing or direct Root counts as nothing to do, not as an error.
  if (root == nullptr) return 0;
  const cos::ObjectId root_id = *root;
  const cos::ObjectRef catalog_object = document.get_object(root_id.number);
  const cos::CosDictionary* catalog_dict = catalog_object->dictionary_of();
  // Copied before any edit, because both cleaning steps hold pointers into it while they replace
  // objects. Without a catalog dictionary it is empty and both steps return 0.
  const cos::CosDictionary catalog = catalog_dict != nullptr ? catalog_dict->clone() : cos::CosDictionary{};
  NameSet referenced;
  // The set must be complete before anything is dropped. Every listed object is scanned, whether
  // or not it can be reached. A destination's own dictionary with D but no go-to S does not keep
  // itself alive.
  for (const std::uint32_t number : document.object_numbers())
    collect_destination_names(referenced, *document.get_object(number));
  auto from_tree = clean_name_tree(document, root_id, catalog, referenced);
  if (!from_tree) return std::unexpected(from_tree.error());
  auto from_dests = clean_catalog_dests(document, root_id, catalog, referenced);
  if (!from_dests) return std::unexpected(from_dests.error());
  return *from_tree + *from_dests;
}

}  // namespace quirelet::optimize
