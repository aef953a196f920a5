// The small document lookups that the hidden-information report and its removal share. Every
// lookup takes the first entry with a key and resolves a reference one level only, so a
// damaged or cyclic file reads as having less, never as an error.
#include <algorithm>

#include "object_access.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::redact {
namespace {

// The walk starts at depth 0 and refuses depths above this, so 33 levels are counted. A Kids entry
// that points back to an ancestor therefore cannot recurse without end.
constexpr std::uint64_t kMaxNameTreeDepth = 32;
constexpr std::uint64_t kMaxOutlineDepth = 64;
// Bounds one chain of Next links, not the whole outline. Each level counts its own steps, so an
// item whose Next leads back to an earlier sibling stops the loop after 100,000 steps.
constexpr std::uint64_t kMaxOutlineSiblings = 100'000;

// The array may sit in the dictionary directly or behind a reference. A missing key, an
// unresolvable value and a value that is not an array all give an empty list, so hidden_layer_ids
// treats an absent ON, OFF or OCGs like an empty one.
std::vector<cos::ObjectId> array_reference_ids(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                               std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return {};
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr || held->as_array() == nullptr) return {};
  return collect_reference_ids(*held->as_array());
}

bool contains_id(std::span<const cos::ObjectId> ids, const cos::ObjectId& id) {
  return std::ranges::find(ids, id) != ids.end();
}

}  // namespace

// The switch has no default, which lets a compiler that checks enum switches point out a category
// added without an id. A value outside the enumerators falls through to an empty view.
std::string_view hidden_info_category_id(HiddenInfoCategory category) noexcept {
  switch (category) {
    case HiddenInfoCategory::Metadata: return "metadata";
    case HiddenInfoCategory::Attachments: return "attachments";
    case HiddenInfoCategory::Comments: return "comments";
    case HiddenInfoCategory::FormFields: return "form-fields";
    case HiddenInfoCategory::HiddenText: return "hidden-text";
    case HiddenInfoCategory::HiddenLayers: return "hidden-layers";
    case HiddenInfoCategory::Bookmarks: return "bookmarks";
    case HiddenInfoCategory::LinksActionsScripts: return "links-actions-scripts";
    case HiddenInfoCategory::PrivateData: return "private-data";
  }
  return {};
}

std::string_view hidden_info_category_label(HiddenInfoCategory category) noexcept {
  switch (category) {
    case HiddenInfoCategory::Metadata: return "Metadata";
    case HiddenInfoCategory::Attachments: return "File attachments";
    case HiddenInfoCategory::Comments: return "Comments and markups";
    case HiddenInfoCategory::FormFields: return "Form fields";
    case HiddenInfoCategory::HiddenText: return "Hidden text";
    case HiddenInfoCategory::HiddenLayers: return "Hidden layers";
    case HiddenInfoCategory::Bookmarks: return "Bookmarks";
    case HiddenInfoCategory::LinksActionsScripts: return "Links, actions and JavaScripts";
    case HiddenInfoCategory::PrivateData: return "Private data of other applications";
  }
  return {};
}

// Root has to be a reference, because callers get the catalog's object id along with its contents;
// a catalog written directly into the trailer counts as none.
std::optional<std::pair<cos::ObjectId, cos::CosDictionary>> document_catalog(const cos::CosDocument& document) {
  const cos::CosObject* root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::nullopt;
  const cos::ObjectId id = *root->as_reference();
  const cos::ObjectRef object = document.get_object(id.number);
  const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
  if (dict == nullptr) return std::nullopt;
  // The dictionary is cloned because dict points into object, which is released on return.
  // Changing the clone does not change the document.
  return std::pair{id, dict->clone()};
}

std::optional<cos::CosDictionary> resolve_dictionary_entry(const cos::CosDocument& document,
                                                           const cos::CosDictionary& dictionary, std::string_view key) {
  const cos::CosObject* value = dictionary.get(key);
  if (value == nullptr) return std::nullopt;
  return detail::dictionary_from_value(document, *value);
}

// Order and duplicates are kept, and items that are not references are dropped, so the result can
// be shorter than the array.
std::vector<cos::ObjectId> collect_reference_ids(std::span<const cos::CosObject> items) {
  std::vector<cos::ObjectId> ids;
  for (const cos::CosObject& item : items) {
    if (const cos::ObjectId* ref = item.as_reference()) ids.push_back(*ref);
  }
  return ids;
}

// Counts the entries held by this node and by those below it. A node with both Names and Kids
// contributes both, and a child that is not a dictionary adds nothing.
std::uint64_t count_name_tree_entries(const cos::CosDocument& document, const cos::CosDictionary& node,
                                      std::uint64_t depth) {
  if (depth > kMaxNameTreeDepth) return 0;
  std::uint64_t count = 0;
  if (const cos::CosObject* names = node.get("Names")) {
    const cos::ObjectRef held = document.resolve(*names);
    // Names alternates key and value, so two elements make one entry. An array of 7 elements
    // counts as 3, the unpaired last one being ignored.
    if (held != nullptr && held->as_array() != nullptr) count += held->as_array()->size() / 2;
  }
  if (const cos::CosObject* kids = node.get("Kids")) {
    const cos::ObjectRef held = document.resolve(*kids);
    if (held != nullptr && held->as_array() != nullptr) {
      for (const cos::CosObject& kid : *held->as_array()) {
        if (const auto child = detail::dictionary_from_value(document, kid))
          count += count_name_tree_entries(document, *child, depth + 1);
      }
    }
  }
  return count;
}

// Follows the Next chain from first and recurses into each item's First. A null first gives 0, and
// a link that does not lead to a dictionary ends its chain while keeping what was counted so far.
// Below the depth limit an item still counts itself, but its children past the limit add 0.
std::uint64_t count_outline_items(const cos::CosDocument& document, const cos::CosObject* first, std::uint64_t depth) {
  std::uint64_t count = 0;
  std::optional<cos::CosObject> item;
  if (first != nullptr) item = *first;
  for (std::uint64_t taken = 0; item && depth <= kMaxOutlineDepth && taken < kMaxOutlineSiblings; ++taken) {
    const auto dict = detail::dictionary_from_value(document, *item);
    if (!dict) break;
    count += 1 + count_outline_items(document, dict->get("First"), depth + 1);
    // The next link is copied into item because dict, which owns it, ends with this pass of the
    // loop. Without the reset, an item that has no Next would be visited again.
    item.reset();
    if (const cos::CosObject* next = dict->get("Next")) item = *next;
  }
  return count;
}

// Works from the default configuration D alone. Without a catalog, OCProperties or D, no layer
// counts as hidden.
std::vector<cos::ObjectId> hidden_layer_ids(const cos::CosDocument& document) {
  const auto catalog = document_catalog(document);
  if (!catalog) return {};
  const auto properties = resolve_dictionary_entry(document, catalog->second, "OCProperties");
  if (!properties) return {};
  const auto config = resolve_dictionary_entry(document, *properties, "D");
  if (!config) return {};
  const std::vector<cos::ObjectId> groups = array_reference_ids(document, *properties, "OCGs");
  const std::vector<cos::ObjectId> on = array_reference_ids(document, *config, "ON");
  const std::vector<cos::ObjectId> off = array_reference_ids(document, *config, "OFF");
  std::vector<cos::ObjectId> hidden;
  // With a base state of OFF, a group is hidden unless ON lists it: groups 5, 6, 7 with ON holding
  // 6 give 5 and 7. Otherwise groups start visible and only OFF hides them: OFF holding 7 and 9
  // gives 7, since 9 is not a listed group.
  if (config->get_name("BaseState") == "OFF") {
    for (const cos::ObjectId& id : groups) {
      if (!contains_id(on, id)) hidden.push_back(id);
    }
  } else {
    for (const cos::ObjectId& id : off) {
      if (contains_id(groups, id)) hidden.push_back(id);
    }
  }
  return hidden;
}

}  // namespace quirelet::redact
