// The document security store: validation data that may be added to a signed file after signing
// without touching what the signature covers, as long as each store object keeps its shape and
// everything the store held when the signature was applied.
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/signature_changes.hpp"

namespace quirelet::sign {
namespace {

using cos::CosDocument;
using cos::CosObject;

// The role says what an object is expected to be from the path that led to it, not from its
// contents; it selects which children are followed and which shape is demanded.
enum class DssRole : std::uint8_t { Store, StreamArray, DataStream, VriMap, VriEntry };

constexpr std::size_t kMaxStoreItems = 100'000;
// Arrays that are not purely references are compared pairwise, so this bounds the work: two arrays
// of 10,000 elements can already need 100 million comparisons.
constexpr std::size_t kMaxComparedElements = 10'000;
constexpr unsigned kMaxCoverDepth = 4;

// Walks the store from the catalog's /DSS and lists the indirect objects met, each with its role.
// A direct value is walked through but not listed, as it has no number of its own and belongs to
// the object containing it. An object reached by several paths is listed several times.
std::vector<std::pair<cos::ObjectId, DssRole>> collect_dss_objects(const CosDocument& document) {
  std::vector<std::pair<cos::ObjectId, DssRole>> listed;
  const auto root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return listed;
  const cos::ObjectRef catalog = document.get_object(root->as_reference()->number);
  const cos::CosDictionary* catalog_dict = dictionary_of(*catalog);
  const CosObject* dss = catalog_dict != nullptr ? catalog_dict->get("DSS") : nullptr;
  if (dss == nullptr) return listed;
  std::vector<std::pair<CosObject, DssRole>> stack{{*dss, DssRole::Store}};
  std::size_t taken = 0;
  // The cap counts values visited, not distinct objects, since many entries may share one array.
  // Stopping early only shortens the list: a number missing from the current revision's list is
  // not accepted, and one that existed at signing but is missing from the signed list is refused.
  while (!stack.empty() && taken < kMaxStoreItems) {
    ++taken;
    auto [value, role] = std::move(stack.back());
    stack.pop_back();
    // The reference has to be recorded before resolving, because the resolved object no longer
    // tells which number it came from.
    if (const auto* ref = value.as_reference()) listed.emplace_back(*ref, role);
    const cos::ObjectRef resolved = document.resolve(value);
    const auto push_keys = [&](std::initializer_list<std::pair<std::string_view, DssRole>> keys) {
      const cos::CosDictionary* dict = resolved->as_dictionary();
      if (dict == nullptr) return;
      for (const auto& [key, child] : keys) {
        if (const CosObject* item = dict->get(key)) stack.emplace_back(*item, child);
      }
    };
    switch (role) {
      case DssRole::Store:
        push_keys({{"VRI", DssRole::VriMap},
                   {"OCSPs", DssRole::StreamArray},
                   {"Certs", DssRole::StreamArray},
                   {"CRLs", DssRole::StreamArray}});
        break;
      case DssRole::StreamArray:
        if (const auto* array = resolved->as_array()) {
          for (const CosObject& element : *array) stack.emplace_back(element, DssRole::DataStream);
        }
        break;
      case DssRole::DataStream: break;
      case DssRole::VriMap:
        // The keys of this map are not fixed names, so its entries are followed whatever they are
        // called.
        if (const auto* dict = resolved->as_dictionary()) {
          for (const auto& entry : dict->entries()) stack.emplace_back(entry.value, DssRole::VriEntry);
        }
        break;
      case DssRole::VriEntry:
        push_keys({{"TS", DssRole::DataStream},
                   {"OCSP", DssRole::StreamArray},
                   {"Cert", DssRole::StreamArray},
                   {"CRL", DssRole::StreamArray}});
        break;
    }
  }
  return listed;
}

// Only unexpected keys fail; absent ones do not matter, so an empty dictionary passes.
bool keys_among(const cos::CosDictionary& dict, std::initializer_list<std::string_view> allowed) {
  for (const auto& entry : dict.entries()) {
    if (std::ranges::find(allowed, std::string_view(entry.key)) == allowed.end()) return false;
  }
  return true;
}

bool good_shape(const CosDocument& document, const CosObject& object, DssRole role) {
  switch (role) {
    case DssRole::Store: {
      const auto* dict = object.as_dictionary();
      return dict != nullptr && keys_among(*dict, {"VRI", "OCSPs", "Certs", "CRLs", "Type"});
    }
    case DssRole::StreamArray: {
      const auto* array = object.as_array();
      if (array == nullptr) return false;
      // A direct element fails even if its value would otherwise do, since each must be a
      // reference that leads to a stream. An empty array passes.
      return std::ranges::all_of(*array, [&](const CosObject& element) {
        return element.as_reference() != nullptr && document.resolve(element)->as_stream() != nullptr;
      });
    }
    // A data stream is refused in this role, so being reached as one never puts a number in the
    // accepted set.
    case DssRole::DataStream: return false;
    case DssRole::VriMap: {
      const auto* dict = object.as_dictionary();
      if (dict == nullptr) return false;
      return std::ranges::all_of(dict->entries(), [&](const cos::CosDictEntry& entry) {
        return document.resolve(entry.value)->as_dictionary() != nullptr;
      });
    }
    case DssRole::VriEntry: {
      const auto* dict = object.as_dictionary();
      return dict != nullptr && keys_among(*dict, {"TS", "TU", "CRL", "Cert", "OCSP", "Type"});
    }
  }
  return false;
}

// One element that is not a reference gives no set at all, which sends the caller to the
// element-by-element comparison. An empty array gives an empty set, and duplicates collapse.
std::optional<std::unordered_set<cos::ObjectId, cos::ObjectIdHash>> reference_id_set(const cos::CosArray& array) {
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> ids;
  for (const CosObject& element : array) {
    const auto* ref = element.as_reference();
    if (ref == nullptr) return std::nullopt;
    ids.insert(*ref);
  }
  return ids;
}

// Does the new value keep everything the old one holds?
bool value_covers(const CosDocument& current, const CosDocument& signed_revision, const CosObject& old_value,
                  const CosObject& new_value, unsigned depth) {
  const auto* old_dict = old_value.as_dictionary();
  const auto* new_dict = new_value.as_dictionary();
  if (old_dict != nullptr && new_dict != nullptr) {
    // The loop runs over the old keys, so keys added since signing are allowed, while a removed
    // key fails.
    for (const auto& entry : old_dict->entries()) {
      const CosObject* now = new_dict->get(entry.key);
      if (now == nullptr) return false;
      // Equal values, an unchanged reference among them, need no descent. A differing value is
      // resolved, each side in its own revision, because the same number may hold different
      // objects in the two.
      if (*now == entry.value) continue;
      // The first call has depth 0, so calls reach depth 4 at most; an entry that still differs
      // there counts as not covered.
      if (depth >= kMaxCoverDepth) return false;
      const cos::ObjectRef a = signed_revision.resolve(entry.value);
      const cos::ObjectRef b = current.resolve(*now);
      if (!value_covers(current, signed_revision, *a, *b, depth + 1)) return false;
    }
    return true;
  }
  const auto* old_array = old_value.as_array();
  const auto* new_array = new_value.as_array();
  if (old_array != nullptr && new_array != nullptr) {
    if (new_array->size() < old_array->size()) return false;
    const auto old_ids = reference_id_set(*old_array);
    const auto new_ids = reference_id_set(*new_array);
    // Order is ignored and additions are allowed. Old [4 0 R, 5 0 R] is covered by [9 0 R, 5 0 R,
    // 4 0 R], but not by [4 0 R, 9 0 R, 9 0 R]: that one passes both size tests with two distinct
    // ids, yet lacks 5 0 R.
    if (old_ids && new_ids) {
      if (new_ids->size() < old_ids->size()) return false;
      return std::ranges::all_of(*old_ids, [&](const cos::ObjectId& id) { return new_ids->contains(id); });
    }
    if (old_array->size() > kMaxComparedElements || new_array->size() > kMaxComparedElements) return false;
    return std::ranges::all_of(*old_array, [&](const CosObject& element) {
      return std::ranges::find(*new_array, element) != new_array->end();
    });
  }
  // Everything else, including a value whose kind changed between dictionary, array and scalar,
  // must be exactly equal.
  return old_value == new_value;
}

}  // namespace

// Returns the numbers of the current store objects whose state is acceptable as a later addition.
// Both revisions are walked, since an object that existed at signing must also have belonged to
// the store then.
std::unordered_set<std::uint32_t> accepted_store_numbers(const CosDocument& current,
                                                         const CosDocument& signed_revision) {
  std::unordered_set<std::uint32_t> signed_numbers;
  for (const auto& [id, role] : collect_dss_objects(signed_revision)) signed_numbers.insert(id.number);
  std::unordered_set<std::uint32_t> accepted;
  for (const auto& [id, role] : collect_dss_objects(current)) {
    const cos::ObjectRef now = current.get_object(id.number);
    const bool shape = good_shape(current, *now, role);
    const auto then = signed_revision.load_object(id.number);
    if (then && !(*then)->is_null()) {
      // Good shape alone is not enough for a number already in use at signing. If object 12 was a
      // page then and the current /Certs points to it as an array of streams, 12 is not in
      // `signed_numbers` and is refused.
      if (signed_numbers.contains(id.number) && shape && value_covers(current, signed_revision, **then, *now, 0)) {
        accepted.insert(id.number);
      }
    } else if (shape) {
      // A number that was null in the signed revision has no earlier content to preserve, so the
      // shape decides alone.
      accepted.insert(id.number);
    }
  }
  return accepted;
}

}  // namespace quirelet::sign
