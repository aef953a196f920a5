/*
 * Copies pages of one document into another and gives the copies a working place there. copy_pages
 * reserves objects for the requested pages, fills them with dictionaries copied through one
 * CopyContext, then settles what reaches beyond a single page: links, form fields, optional
 * content, labels and the page tree. The CopyContext is the shared state: copying notes the
 * annotations, root fields and groups it meets, and the later steps work through those lists, so
 * they have to run after the last page is copied. import_pages wraps this and runs the resource
 * dedupe over the objects that came in.
 */
#include "quirelet/organize/import.hpp"

#include <algorithm>

#include "cos_access.hpp"
#include "form_defaults.hpp"
#include "quirelet/organize/dedupe.hpp"
#include "quirelet/organize/destinations.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// One requested page on its way through copy_pages, kept in the order of the indices; a page asked
// for twice has two of these.
struct PageRequest {
  ObjectId source;
  // Requests for the same source page hold the same reserved id; copy_pages gives the later ones
  // an object of their own.
  ObjectId copy;
  // Attributes the page takes from its ancestors in the source's tree. They have to be written
  // onto the copy, which no longer hangs below those ancestors.
  CosDictionary inherited;
};

// The page dictionary of one copy: everything but the keys that tie a page to its old document,
// annotations copied and noted with their page.
CosDictionary copy_page_dictionary(CopyContext& context, CosDocument& destination, const CosDictionary& page,
                                   ObjectId copy, IdMap& annotation_pages) {
  CosDictionary out;
  for (const cos::CosDictEntry& entry : page.entries()) {
    const std::string& key = entry.key;
    // /Parent is left out because copy_pages sets it to the destination's root afterwards.
    if (key == "B" || key == "Thumb" || key == "Parent" || key == "PieceInfo" || key == "StructParents") continue;
    if (key != "Annots") {
      out.set(key, copy_value(context, destination, entry.value, std::nullopt));
      continue;
    }
    // An /Annots held by reference becomes a direct array on the copy, and one that does not
    // resolve to an array becomes an empty one.
    CosArray annots;
    if (const auto source_annots = detail::resolve_array(context.source, &entry.value)) {
      for (const CosObject& element : *source_annots) {
        ObjectId annot_copy;
        if (const CosDictionary* inline_annot = element.as_dictionary()) {
          // The object is added empty first because copy_dictionary is told the id the annotation
          // will stand under. An annotation written inline in the source thus becomes indirect,
          // which gives annotation_pages an id to note.
          annot_copy = detail::add_object(destination, CosObject());
          CosDictionary copied = copy_dictionary(context, destination, *inline_annot, annot_copy);
          detail::store_object(destination, annot_copy, std::move(copied));
        } else if (const ObjectId* id = element.as_reference()) {
          annot_copy = copy_object(context, destination, *id);
        } else {
          continue;
        }
        // finish_copied_annotations takes /P from this map. Should two copied pages list the same
        // annotation copy, the later page is the one noted.
        annotation_pages.insert_or_assign(annot_copy, copy);
        annots.emplace_back(annot_copy);
      }
    }
    out.set("Annots", CosObject(std::move(annots)));
  }
  return out;
}

// Turns an action read from the source into one for the destination. A /GoTo is rebuilt from /S
// and the mapped /D alone. The result is nullopt when it has no /D or when the target cannot be
// mapped, and the caller then drops the action.
std::optional<CosObject> mapped_action(CopyContext& context, CosDocument& destination, const CosDictionary& action,
                                       const NamedDestinations& names) {
  const CosObject* s = action.get("S");
  if (s != nullptr && s->name() == "GoTo") {
    const CosObject* d = action.get("D");
    if (d == nullptr) return std::nullopt;
    auto mapped = map_destination(context.source, context.page_map, *context.source.resolve(*d), 0, &names);
    if (!mapped) return std::nullopt;
    CosDictionary go_to;
    go_to.set("S", detail::name("GoTo"));
    go_to.set("D", std::move(*mapped));
    return CosObject(std::move(go_to));
  }
  // Other actions are copied under a map of their own: what they reach first is not recorded as
  // an annotation, field or group of the page copy.
  CopyContext scratch(context.source);
  scratch.shared_map = &context.object_map;
  return copy_value(scratch, destination, CosObject(action), std::nullopt);
}

// The labels of the destination's pages once the copies stand at `at`: every page keeps the
// label it had in its own document, a page of a document without labels its position there.
// None when the destination has no labels: a new document made by extracting, splitting or
// combining starts without any, and none are made up for a document that had none.
std::optional<std::vector<PageLabel>> copied_labels(const CosDocument& destination, std::uint64_t destination_count,
                                                    const CosDocument& source, std::uint64_t source_count,
                                                    const std::vector<std::uint64_t>& indices, std::ptrdiff_t at) {
  auto labels = labels_by_page(destination, destination_count);
  if (!labels) return std::nullopt;
  const auto source_labels = labels_by_page(source, source_count);
  const std::vector<PageLabel> from = source_labels ? *source_labels : position_labels(source_count);
  std::vector<PageLabel> copies;
  copies.reserve(indices.size());
  // copy_pages has checked the indices against the source's page count, so the lookup stays in
  // range.
  for (const std::uint64_t index : indices) copies.push_back(from[index]);
  // With destination labels i, ii, 1 and copies labelled A-1 and A-2 going in at 1, the result is
  // i, A-1, A-2, ii, 1.
  labels->insert(labels->begin() + at, copies.begin(), copies.end());
  return labels;
}

}  // namespace

// Makes the copied annotations point at copied pages. Their /Dest and /A still carry the source's
// references here, so both are resolved against context.source and mapped through page_map. That
// map must be complete by now, and the pass may run only once per copy: a second one would look up
// destination ids in the source.
void finish_copied_annotations(CopyContext& context, CosDocument& destination, const IdMap& annotation_pages,
                               const NamedDestinations* given_names) {
  if (context.copied_annotations.empty()) return;
  // The source's names are read only if there is an annotation to work on and the caller brought
  // none. The optional stands outside the condition so that the reference below stays valid
  // through the loop.
  std::optional<NamedDestinations> read_names;
  if (given_names == nullptr) read_names.emplace(context.source);
  const NamedDestinations& names = given_names != nullptr ? *given_names : *read_names;
  for (const ObjectId id : context.copied_annotations) {
    auto dict = detail::fetch_dictionary(destination, id);
    if (!dict) continue;
    // An annotation that was not reached through a copied page's /Annots is missing from the map,
    // and its /P stays as copied.
    if (const auto page = annotation_pages.find(id); page != annotation_pages.end()) {
      dict->set("P", detail::ref(page->second));
    }
    if (const CosObject* dest = dict->get("Dest")) {
      auto mapped = map_destination(context.source, context.page_map, *context.source.resolve(*dest), 0, &names);
      if (mapped) {
        dict->set("Dest", std::move(*mapped));
      } else {
        // A link whose target cannot be mapped stays on the page as an annotation but leads
        // nowhere.
        dict->remove("Dest");
      }
    }
    if (const CosObject* a = dict->get("A")) {
      const auto action_object = context.source.resolve(*a);
      if (const CosDictionary* action = action_object->dictionary_of()) {
        auto mapped = mapped_action(context, destination, *action, names);
        if (mapped) {
          dict->set("A", std::move(*mapped));
        } else {
          dict->remove("A");
        }
      } else {
        // An action that is not a dictionary cannot be run; keeping it would keep references
        // numbered as in the source.
        dict->remove("A");
      }
    }
    detail::store_object(destination, id, std::move(*dict));
  }
}

// Appends the copied root fields to the destination's /AcroForm. On success with at least one
// field the form is an indirect object, which carry_form_defaults counts on: a direct form moves
// into an object of its own with its other entries kept, and a missing one starts with /Fields
// alone.
std::expected<void, OrganizeError> add_fields_to_acroform(CosDocument& destination,
                                                          const std::vector<ObjectId>& fields) {
  if (fields.empty()) return {};
  const auto root = destination.trailer().get_reference("Root");
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  auto catalog = detail::fetch_dictionary(destination, *root);
  if (!catalog) return std::unexpected(OrganizeError::no_page_tree());
  CosDictionary form;
  std::optional<ObjectId> form_id;
  if (const CosObject* acroform = catalog->get("AcroForm")) {
    if (const ObjectId* id = acroform->as_reference()) {
      form_id = *id;
      // A reference that leads to no dictionary gives an empty form, which is then stored under
      // that same id.
      form = detail::fetch_dictionary(destination, *id).value_or(CosDictionary{});
    } else if (const CosDictionary* direct = acroform->as_dictionary()) {
      form = *direct;
    }
  }
  CosArray list = detail::resolve_array(destination, form.get("Fields")).value_or(CosArray{});
  for (const ObjectId field : fields) {
    const CosObject reference(field);
    // The check keeps a field from being listed twice, whether it was in the form before or comes
    // up again in `fields`.
    if (std::find(list.begin(), list.end(), reference) == list.end()) list.push_back(reference);
  }
  form.set("Fields", CosObject(std::move(list)));
  // The catalog names the form by id, so replacing that object is enough and the catalog stays
  // untouched.
  if (form_id) {
    detail::store_object(destination, *form_id, std::move(form));
    return {};
  }
  const ObjectId new_form = detail::add_object(destination, std::move(form));
  auto fresh_catalog = detail::fetch_dictionary(destination, *root);
  if (!fresh_catalog) return std::unexpected(OrganizeError::not_dictionary({root->number, root->generation}));
  fresh_catalog->set("AcroForm", detail::ref(new_form));
  (void)detail::store_dictionary(destination, *root, std::move(*fresh_catalog));
  return {};
}

// Registers the copied groups in the destination's /OCProperties. Each pair holds the source id
// and the copy's id: the first is looked up in the source's /OFF, the second is what gets listed.
// With the pair 12 and 57 and 12 in the source's /OFF, 57 goes into /OCGs, /Order and /OFF; if 12
// is not there, 57 goes into /ON instead of /OFF.
std::expected<void, OrganizeError> merge_copied_optional_content(
    CosDocument& destination, const CosDocument& source, const std::vector<std::pair<ObjectId, ObjectId>>& groups) {
  if (groups.empty()) return {};
  // Stays empty when any level down to /OFF is missing in the source, and the copied groups are
  // then listed as on.
  CosArray source_off;
  if (const auto source_root = source.trailer().get_reference("Root")) {
    if (const auto catalog = detail::fetch_dictionary(source, *source_root)) {
      if (const auto properties = detail::resolve_dictionary(source, catalog->get("OCProperties"))) {
        if (const auto config = detail::resolve_dictionary(source, properties->get("D"))) {
          source_off = detail::resolve_array(source, config->get("OFF")).value_or(CosArray{});
        }
      }
    }
  }
  const auto root = destination.trailer().get_reference("Root");
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  auto catalog = detail::fetch_dictionary(destination, *root);
  if (!catalog) return std::unexpected(OrganizeError::no_page_tree());

  CosDictionary properties;
  std::optional<ObjectId> properties_id;
  if (const CosObject* value = catalog->get("OCProperties")) {
    if (const ObjectId* id = value->as_reference()) {
      properties_id = *id;
      properties = detail::fetch_dictionary(destination, *id).value_or(CosDictionary{});
    } else if (const CosDictionary* direct = value->as_dictionary()) {
      properties = *direct;
    }
  }
  CosArray ocgs = detail::resolve_array(destination, properties.get("OCGs")).value_or(CosArray{});
  CosDictionary config = detail::resolve_dictionary(destination, properties.get("D")).value_or(CosDictionary{});
  CosArray on = detail::resolve_array(destination, config.get("ON")).value_or(CosArray{});
  CosArray off = detail::resolve_array(destination, config.get("OFF")).value_or(CosArray{});
  CosArray order = detail::resolve_array(destination, config.get("Order")).value_or(CosArray{});
  for (const auto& [source_id, copy] : groups) {
    const CosObject reference(copy);
    // A group the destination already lists keeps its state and its place in /Order.
    if (std::find(ocgs.begin(), ocgs.end(), reference) != ocgs.end()) continue;
    ocgs.push_back(reference);
    order.push_back(reference);
    const bool is_off = std::find(source_off.begin(), source_off.end(), CosObject(source_id)) != source_off.end();
    (is_off ? off : on).push_back(reference);
  }
  properties.set("OCGs", CosObject(std::move(ocgs)));
  config.set("ON", CosObject(std::move(on)));
  config.set("OFF", CosObject(std::move(off)));
  config.set("Order", CosObject(std::move(order)));
  // /D and its arrays are written back inline, even where the destination held them by reference.
  properties.set("D", CosObject(std::move(config)));
  if (properties_id) {
    detail::store_object(destination, *properties_id, std::move(properties));
    return {};
  }
  // Unlike the form in add_fields_to_acroform, an /OCProperties without an object of its own is
  // stored directly in the catalog.
  auto fresh_catalog = detail::fetch_dictionary(destination, *root);
  if (!fresh_catalog) return std::unexpected(OrganizeError::not_dictionary(*root));
  fresh_catalog->set("OCProperties", CosObject(std::move(properties)));
  (void)detail::store_dictionary(destination, *root, std::move(*fresh_catalog));
  return {};
}

// Collects the source's pages for a single copy. A caller that copies from one source several
// times can collect them once and use the overload below.
std::expected<CopiedPages, OrganizeError> copy_pages(CosDocument& destination, const CosDocument& source,
                                                     const std::vector<std::uint64_t>& indices,
                                                     std::uint64_t position) {
  const auto source_pages = collect_page_nodes(source);
  if (!source_pages) return std::unexpected(source_pages.error());
  return copy_pages(destination, source, *source_pages, indices, position);
}

// `source_pages` must be the whole page list of `source` in page order, since the indices and the
// source's labels both count by it. The indices and the destination's page tree are checked before
// the first object is added.
std::expected<CopiedPages, OrganizeError> copy_pages(CosDocument& destination, const CosDocument& source,
                                                     std::span<const PageNode> source_pages,
                                                     const std::vector<std::uint64_t>& indices, std::uint64_t position,
                                                     const NamedDestinations* names) {
  if (auto checked = check_page_indices(indices, source_pages.size()); !checked) {
    return std::unexpected(checked.error());
  }
  auto destination_pages = collect_page_nodes(destination);
  if (!destination_pages) return std::unexpected(destination_pages.error());
  const auto root = page_tree_root(destination);
  if (!root) return std::unexpected(root.error());

  CopyContext context(source.clone());
  std::vector<PageRequest> requests;
  requests.reserve(indices.size());
  for (const std::uint64_t index : indices) {
    const PageNode& node = source_pages[index];
    // Ids are reserved for all pages before any is copied, so that a link to a page that comes
    // later can be mapped too. Indices {4, 1, 4} give three requests but two reserved objects and
    // two entries in page_map.
    auto [it, inserted] = context.page_map.try_emplace(node.id, ObjectId{});
    if (inserted) it->second = detail::add_object(destination, CosObject());
    requests.push_back({node.id, it->second, node.inherited});
  }

  CopiedPages result;
  IdMap annotation_pages;
  detail::IdSet written;
  for (PageRequest& request : requests) {
    ObjectId copy = request.copy;
    // The first request for a page fills the reserved object. A repeat gets a new one, so that no
    // page object stands in the tree twice, and page_map goes on sending links to the first copy.
    if (detail::insert_seen(written, request.source)) copy = detail::add_object(destination, CosObject());
    const auto page_object = source.get_object(request.source.number);
    const CosDictionary page = detail::dictionary_copy(*page_object).value_or(CosDictionary{});
    CosDictionary out = copy_page_dictionary(context, destination, page, copy, annotation_pages);
    // These are the attributes a page may inherit. The page's own value wins, and an inherited one
    // is written out because the copy's new ancestors may hold another value or none.
    for (const std::string_view key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
      if (out.contains(key)) continue;
      if (const CosObject* value = request.inherited.get(key)) {
        out.set(std::string(key), copy_value(context, destination, *value, std::nullopt));
      }
    }
    out.set("Type", detail::name("Page"));
    out.set("Parent", detail::ref(*root));
    detail::store_object(destination, copy, std::move(out));
    result.pages.push_back(copy);
  }

  finish_copied_annotations(context, destination, annotation_pages, names);
  if (auto added = add_fields_to_acroform(destination, context.root_fields); !added) {
    return std::unexpected(added.error());
  }
  // The fields must be listed in the form before this call, which changes nothing in a destination
  // without an indirect /AcroForm.
  if (auto carried = detail::carry_form_defaults(context, destination, context.root_fields); !carried) {
    return std::unexpected(carried.error());
  }
  if (auto merged = merge_copied_optional_content(destination, source, context.optional_content_groups); !merged) {
    return std::unexpected(merged.error());
  }
  // A position past the end appends: 99 in a document of 5 pages becomes 5. Labels and pages both
  // go in at this index, which keeps the two lists in step.
  const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, destination_pages->size()));
  // The labels are rewritten with the pages: the number tree counts by page index, so pages put
  // in without it would shift every later label onto the wrong page.
  auto labels = copied_labels(destination, destination_pages->size(), source, source_pages.size(), indices, at);
  std::vector<PageNode> inserted;
  inserted.reserve(result.pages.size());
  // The inherited values already stand on the copies themselves, so their nodes carry none.
  for (const ObjectId id : result.pages) inserted.push_back({id, CosDictionary{}});
  destination_pages->insert(destination_pages->begin() + at, inserted.begin(), inserted.end());
  if (auto rebuilt = rebuild_page_tree(destination, *destination_pages); !rebuilt) {
    return std::unexpected(rebuilt.error());
  }
  if (labels) {
    if (auto kept = keep_page_labels(destination, *labels); !kept) return std::unexpected(kept.error());
  }
  // The maps are moved out last because the steps above still read them. For a page copied more
  // than once, page_map gives the first copy.
  result.page_map = std::move(context.page_map);
  result.object_map = std::move(context.object_map);
  return result;
}

// Returns the ids of the new pages in the order of `indices`.
std::expected<std::vector<ObjectId>, OrganizeError> import_pages(CosDocument& destination, const CosDocument& source,
                                                                 const std::vector<std::uint64_t>& indices,
                                                                 std::uint64_t position) {
  // The last number in use before the copy divides old objects from new: if it is 40, objects from
  // 41 on are passed to dedupe_resources as created.
  const auto numbers = destination.object_numbers();
  const std::uint32_t first_new = numbers.empty() ? 1 : numbers.back() + 1;
  auto copied = copy_pages(destination, source, indices, position);
  if (!copied) return std::unexpected(copied.error());
  std::vector<ObjectId> created;
  for (const std::uint32_t number : destination.object_numbers()) {
    if (number >= first_new) created.push_back({number, destination.generation_of(number)});
  }
  (void)dedupe_resources(destination, created, true);
  return std::move(copied->pages);
}

}  // namespace quirelet::organize
