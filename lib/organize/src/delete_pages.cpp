/*
 * Removes pages from a document and cleans up what still refers to them. `delete_pages` splits the
 * page list into kept and removed, rebuilds the tree from the kept ones, then unlinks form widgets
 * of the removed pages and clears outline entries and links that lead to them. The removed page
 * objects are freed after those steps, because the widgets are found through the annotations of
 * these very pages. Page labels are read before the tree changes and written back last.
 */
#include <algorithm>

#include "cos_access.hpp"
#include "quirelet/organize/outline.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"
#include "quirelet/organize/page_ops.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// The array without its references to `id`, or none when it holds none (or is no array).
std::optional<CosArray> without_reference(const std::optional<CosArray>& array, ObjectId id) {
  // No result means there is nothing to change, which differs from an empty array: that one says
  // the last entry was just removed, and `unlink_field` acts on it. Repeated references go
  // together, so [5 0 R 7 0 R 5 0 R] without 5 gives [7 0 R].
  if (!array) return std::nullopt;
  const CosObject reference(id);
  if (std::find(array->begin(), array->end(), reference) == array->end()) return std::nullopt;
  CosArray out;
  for (const CosObject& element : *array) {
    if (element != reference) out.push_back(element);
  }
  return out;
}

// A signature field that holds a signature value, found from one of its widgets: the field type
// and the value may sit on the widget itself or on the field above it.
bool holds_signature(const CosDocument& doc, ObjectId widget) {
  std::optional<std::string> type;
  bool has_value = false;
  detail::IdSet visited;
  std::optional<ObjectId> current = widget;
  // Climbs through /Parent until both facts are known, the chain ends or an object comes up a
  // second time; the visited set keeps circular parents from looping forever.
  while (current && !detail::insert_seen(visited, *current)) {
    const auto object = doc.get_object(current->number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) break;
    // The type nearest to the widget wins, as it overrides what a field above says. The value may
    // come from another level than the type, and a /V that resolves to null does not count.
    if (const auto field_type = dict->get_name("FT"); !type && field_type) type = std::string(*field_type);
    if (const CosObject* value = dict->get("V"); value != nullptr && !doc.resolve(*value)->is_null()) has_value = true;
    if (type && has_value) break;
    current = dict->get_reference("Parent");
  }
  return type == "Sig" && has_value;
}

std::vector<ObjectId> widgets_on(const CosDocument& doc, const std::vector<ObjectId>& pages) {
  std::vector<ObjectId> widgets;
  for (const ObjectId page : pages) {
    const auto dict = detail::fetch_dictionary(doc, page);
    if (!dict) continue;
    const auto annots = detail::resolve_array(doc, dict->get("Annots"));
    if (!annots) continue;
    for (const CosObject& element : *annots) {
      const ObjectId* id = element.as_reference();
      // Annotations written directly in the array have no id that /Kids or /Fields could refer to,
      // so there is nothing to unlink for them.
      if (id == nullptr) continue;
      const auto annot = doc.get_object(id->number);
      const CosDictionary* annot_dict = annot->dictionary_of();
      if (annot_dict == nullptr || annot_dict->get_name("Subtype") != "Widget") continue;
      // A signature stays in the form with its page gone: validators then report the deletion as a
      // change made after signing, where unlinking it would drop the signature without a word.
      if (!holds_signature(doc, *id)) widgets.push_back(*id);
    }
  }
  return widgets;
}

// Takes one field or widget out of its parent's /Kids, or out of the form's /Fields when it has no
// parent. Returns the parent when its /Kids became empty, so it is unlinked in turn.
std::expected<std::optional<ObjectId>, OrganizeError> unlink_field(CosDocument& doc, ObjectId id) {
  // The result has three forms: an error, an empty optional when the work ends here, or the parent
  // to unlink next. The field object itself is neither changed nor freed, just the array that
  // lists it.
  const auto object = doc.get_object(id.number);
  const CosDictionary* dict = object->dictionary_of();
  const auto parent_id = dict != nullptr ? dict->get_reference("Parent") : std::nullopt;
  if (parent_id) {
    const auto parent = detail::fetch_dictionary(doc, *parent_id);
    if (!parent) return std::nullopt;
    const auto kids = without_reference(detail::resolve_array(doc, parent->get("Kids")), id);
    if (!kids) return std::nullopt;
    const bool emptied = kids->empty();
    CosDictionary changed = *parent;
    // The filtered array is stored directly in the parent, even where /Kids was a reference; the
    // array object it referred to is left unchanged.
    changed.set("Kids", CosObject(*kids));
    if (!detail::store_dictionary(doc, *parent_id, std::move(changed))) {
      return std::unexpected(OrganizeError::not_dictionary(*parent_id));
    }
    return emptied ? std::optional<ObjectId>(*parent_id) : std::nullopt;
  }
  const auto catalog_id = doc.trailer().get_reference("Root");
  if (!catalog_id) return std::nullopt;
  auto catalog = detail::fetch_dictionary(doc, *catalog_id);
  if (!catalog) return std::nullopt;
  const CosObject* acroform = catalog->get("AcroForm");
  if (acroform == nullptr) return std::nullopt;
  // A form that is an object of its own is stored under its own id. A form written directly in the
  // catalog has no id, so the catalog has to be stored with the changed form inside.
  if (const ObjectId* form_id = acroform->as_reference()) {
    auto form = detail::fetch_dictionary(doc, *form_id);
    if (!form) return std::nullopt;
    const auto fields = without_reference(detail::resolve_array(doc, form->get("Fields")), id);
    if (!fields) return std::nullopt;
    form->set("Fields", CosObject(*fields));
    (void)detail::store_dictionary(doc, *form_id, std::move(*form));
  } else if (const CosDictionary* direct = acroform->as_dictionary()) {
    const auto fields = without_reference(detail::resolve_array(doc, direct->get("Fields")), id);
    if (!fields) return std::nullopt;
    CosDictionary form = *direct;
    form.set("Fields", CosObject(*fields));
    catalog->set("AcroForm", CosObject(std::move(form)));
    (void)detail::store_dictionary(doc, *catalog_id, std::move(*catalog));
  }
  return std::nullopt;
}

std::expected<void, OrganizeError> unlink_widgets(CosDocument& doc, const std::vector<ObjectId>& removed) {
  // Works upwards from the widgets. If field 8 has /Kids [9 0 R] and sits in /Fields, unlinking
  // widget 9 empties the array and pushes 8, which is then taken out of /Fields. A field is pushed
  // only when its last kid was just removed, so the stack runs empty.
  std::vector<ObjectId> stack = widgets_on(doc, removed);
  while (!stack.empty()) {
    const ObjectId id = stack.back();
    stack.pop_back();
    const auto emptied = unlink_field(doc, id);
    if (!emptied) return std::unexpected(emptied.error());
    if (*emptied) stack.push_back(**emptied);
  }
  return {};
}

// Recognises explicit destinations, arrays whose first element is a reference to a page, such as
// [3 0 R /Fit]. Anything else, a named destination included, gives false.
bool points_at(const CosDocument& doc, const CosObject* destination, const detail::IdSet& removed) {
  if (destination == nullptr) return false;
  const auto resolved = doc.resolve(*destination);
  const CosArray* array = resolved->as_array();
  if (array == nullptr || array->empty()) return false;
  const ObjectId* page = array->front().as_reference();
  return page != nullptr && removed.contains(*page);
}

std::expected<void, OrganizeError> clear_destinations_to_pages(CosDocument& doc, const detail::IdSet& removed,
                                                               const std::vector<PageNode>& kept) {
  std::vector<ObjectId> holders;
  if (const auto root = find_outline_root(doc)) {
    // One visited set is shared by the whole walk, so that it covers the outline across levels and
    // not just within one list of children.
    IdSet visited;
    std::vector<ObjectId> stack{*root};
    while (!stack.empty()) {
      const ObjectId node = stack.back();
      stack.pop_back();
      for (const ObjectId child : outline_children(doc, node, visited)) {
        stack.push_back(child);
        holders.push_back(child);
      }
    }
  }
  // Only kept pages are searched for links, since annotations on removed pages are no longer
  // reachable through the page tree.
  for (const PageNode& page : kept) {
    const auto dict = detail::fetch_dictionary(doc, page.id);
    if (!dict) continue;
    const auto annots = detail::resolve_array(doc, dict->get("Annots"));
    if (!annots) continue;
    for (const CosObject& element : *annots) {
      const ObjectId* id = element.as_reference();
      if (id == nullptr) continue;
      const auto annot = doc.get_object(id->number);
      const CosDictionary* annot_dict = annot->dictionary_of();
      if (annot_dict != nullptr && annot_dict->get_name("Subtype") == "Link") holders.push_back(*id);
    }
  }
  // Findings are collected before the first change, so the checks see the destinations as they
  // were. The key views refer to string literals and stay valid.
  std::vector<std::pair<ObjectId, std::string_view>> removals;
  for (const ObjectId holder : holders) {
    const auto object = doc.get_object(holder.number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) continue;
    // A holder can have both /Dest and /A leading to removed pages and is then listed twice. The
    // loop below fetches its dictionary anew for each entry, so the second removal builds on the
    // first.
    if (points_at(doc, dict->get("Dest"), removed)) removals.emplace_back(holder, "Dest");
    if (const CosObject* a = dict->get("A")) {
      const auto action = doc.resolve(*a);
      const CosDictionary* action_dict = action->dictionary_of();
      if (action_dict != nullptr && action_dict->get_name("S") == "GoTo" &&
          points_at(doc, action_dict->get("D"), removed)) {
        // The whole action goes, not just its /D, while the outline entry or link itself stays in
        // place.
        removals.emplace_back(holder, "A");
      }
    }
  }
  for (const auto& [holder, key] : removals) {
    auto dict = detail::fetch_dictionary(doc, holder);
    if (!dict) return std::unexpected(OrganizeError::not_dictionary(holder));
    dict->remove(key);
    (void)detail::store_dictionary(doc, holder, std::move(*dict));
  }
  return {};
}

}  // namespace

std::expected<void, OrganizeError> delete_pages(CosDocument& doc, const std::vector<std::uint64_t>& pages) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  // Must come before the flags are set, because `is_removed[index]` does no bounds check of its
  // own.
  if (auto checked = check_page_indices(pages, nodes->size()); !checked) return checked;
  std::vector<bool> is_removed(nodes->size(), false);
  for (const std::uint64_t index : pages) is_removed[index] = true;
  // The pages that stay keep their labels: the first chapter page stays "1", not the number of
  // the front page that was before it.
  const auto labels = labels_by_page(doc, nodes->size());
  std::vector<PageLabel> kept_labels;
  std::vector<PageNode> kept;
  std::vector<ObjectId> removed;
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    if (is_removed[i]) {
      removed.push_back((*nodes)[i].id);
    } else {
      kept.push_back((*nodes)[i]);
      // Grows in step with `kept`, so both have the same length and order. Removing index 0 of
      // three pages leaves pages 1 and 2 with the labels they had.
      if (labels) kept_labels.push_back((*labels)[i]);
    }
  }
  // Tested before the tree is rebuilt, so a request to remove every page is refused while the page
  // tree is still whole.
  if (kept.empty()) return std::unexpected(OrganizeError::last_page());
  if (auto rebuilt = rebuild_page_tree(doc, kept); !rebuilt) return rebuilt;
  if (auto unlinked = unlink_widgets(doc, removed); !unlinked) return unlinked;
  const detail::IdSet removed_set(removed.begin(), removed.end());
  if (auto cleared = clear_destinations_to_pages(doc, removed_set, kept); !cleared) return cleared;
  for (const ObjectId id : removed) detail::free_object(doc, id.number);
  if (labels) return keep_page_labels(doc, kept_labels);
  return {};
}

}  // namespace quirelet::organize
