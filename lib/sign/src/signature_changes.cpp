// What changed after signing: every object of the current document that differs from the signed
// revision is sorted into one category, and each category is permitted or not after this
// signature. A certification's permission level narrows the permitted ones.
#include "quirelet/sign/signature_changes.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::sign {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

constexpr std::string_view kSignature = "signature";
constexpr std::string_view kFormFill = "form fill";
constexpr std::string_view kComments = "comments";
constexpr std::string_view kMetadata = "metadata";
constexpr std::string_view kStore = "document security store";
constexpr std::string_view kLinks = "links";
constexpr std::string_view kPageContent = "page content";
constexpr std::string_view kPagesAddedOrRemoved = "pages added or removed";
constexpr std::string_view kStructure = "document structure";
constexpr std::string_view kOther = "other changes";

std::vector<ObjectId> reference_ids(const cos::CosArray& array) {
  std::vector<ObjectId> ids;
  for (const CosObject& element : array) {
    if (const auto* ref = element.as_reference()) ids.push_back(*ref);
  }
  return ids;
}

std::vector<ObjectId> array_reference_ids(const CosDocument& document, const CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = document.resolve(*value);
  if (const auto* array = resolved->as_array()) return reference_ids(*array);
  return {};
}

std::vector<ObjectId> retain_ids_not_in(std::vector<ObjectId> ids, const std::vector<ObjectId>& other) {
  std::erase_if(ids, [&](const ObjectId& id) { return std::ranges::find(other, id) != other.end(); });
  return ids;
}

const CosDictionary* catalog_of(const CosDocument& document, cos::ObjectRef& holder) {
  const cos::CosObject* root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return nullptr;
  holder = document.get_object(root->as_reference()->number);
  return dictionary_of(*holder);
}

std::optional<CosDictionary> acroform_dictionary(const CosDocument& document) {
  cos::ObjectRef holder;
  const CosDictionary* catalog = catalog_of(document, holder);
  if (catalog == nullptr || catalog->empty()) return std::nullopt;
  const CosObject* form = catalog->get("AcroForm");
  if (form == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*form);
  const CosDictionary* dict = dictionary_of(*resolved);
  if (dict == nullptr) return std::nullopt;
  return dict->clone();
}

std::vector<cos::CosDictEntry> sorted_entries_except(const CosDictionary& dict,
                                                     std::initializer_list<std::string_view> names) {
  std::vector<cos::CosDictEntry> entries;
  for (const cos::CosDictEntry& entry : dict.entries()) {
    if (std::ranges::find(names, std::string_view(entry.key)) == names.end()) entries.push_back(entry);
  }
  std::ranges::stable_sort(entries,
                           [](const cos::CosDictEntry& a, const cos::CosDictEntry& b) { return a.key < b.key; });
  return entries;
}

bool same_entries_except(const CosDictionary& a, const CosDictionary& b,
                         std::initializer_list<std::string_view> names) {
  const auto left = sorted_entries_except(a, names);
  const auto right = sorted_entries_except(b, names);
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].key != right[i].key || !(left[i].value == right[i].value)) return false;
  }
  return true;
}

std::string_view classify_new_annotations(const CosDocument& document, const std::vector<ObjectId>& ids) {
  if (ids.empty()) return kComments;
  bool all_signatures = true;
  bool all_widgets = true;
  for (const ObjectId& id : ids) {
    const cos::ObjectRef object = document.get_object(id.number);
    const CosDictionary* dict = dictionary_of(*object);
    const bool widget = dict != nullptr && dict->get_name("Subtype") == "Widget";
    const bool signature = dict != nullptr && dict->get_name("FT") == "Sig";
    all_widgets = all_widgets && widget;
    all_signatures = all_signatures && widget && signature;
  }
  if (all_signatures) return kSignature;
  return all_widgets ? kFormFill : kComments;
}

std::string_view classify_acroform_change(const CosDocument& current, const CosDocument& signed_revision,
                                          const CosDictionary& form, const CosDictionary* old_form) {
  std::optional<CosDictionary> loaded;
  if (old_form == nullptr) {
    loaded = acroform_dictionary(signed_revision);
    if (!loaded) loaded.emplace();
    old_form = &*loaded;
  }
  if (!same_entries_except(form, *old_form, {"SigFlags", "Fields"})) return kFormFill;
  const auto added = retain_ids_not_in(array_reference_ids(current, form.get("Fields")),
                                       array_reference_ids(signed_revision, old_form->get("Fields")));
  if (added.empty()) return kSignature;
  return classify_new_annotations(current, added) == kSignature ? kSignature : kFormFill;
}

std::string_view classify_dictionary(const CosDocument& current, const CosDocument& signed_revision,
                                     const CosDictionary& dict, const CosDictionary* old) {
  if (dict.empty()) return old != nullptr ? kOther : kFormFill;
  const auto type = dict.get_name("Type");
  if (type == "Sig" || type == "SigRef" || type == "DocTimeStamp" || type == "TransformParams") return kSignature;
  if (type == "Page") {
    if (old == nullptr) return kComments;
    if (!same_entries_except(dict, *old, {"Annots"})) return kPageContent;
    const auto added = retain_ids_not_in(array_reference_ids(current, dict.get("Annots")),
                                         array_reference_ids(signed_revision, old->get("Annots")));
    return classify_new_annotations(current, added);
  }
  if (type == "Pages") return old != nullptr ? kPagesAddedOrRemoved : kStructure;
  if (type == "Catalog") {
    if (old == nullptr) return kFormFill;
    if (!same_entries_except(dict, *old, {"AcroForm", "DSS", "Perms", "Metadata", "NeedsRendering"})) return kStructure;
    const auto differs = [&](std::string_view key) {
      const CosObject* a = dict.get(key);
      const CosObject* b = old->get(key);
      if ((a == nullptr) != (b == nullptr)) return true;
      return a != nullptr && !(*a == *b);
    };
    if (differs("AcroForm")) {
      const auto form = acroform_dictionary(current);
      return classify_acroform_change(current, signed_revision, form ? *form : CosDictionary{}, nullptr);
    }
    if (differs("Perms")) return kSignature;
    return kMetadata;
  }
  if (const auto subtype = dict.get_name("Subtype")) {
    if (*subtype == "Widget") return dict.get_name("FT") == "Sig" ? kSignature : kFormFill;
    if (*subtype == "Link") return kLinks;
    if (type == "Annot") return kComments;
    if (dict.contains("Rect")) return kComments;
  }
  if (dict.get_name("FT") == "Sig") return kSignature;
  if (dict.contains("Fields")) return classify_acroform_change(current, signed_revision, dict, old);
  if (dict.contains("FT")) return kFormFill;
  if (dict.contains("T") && dict.contains("Kids")) return kFormFill;
  if (dict.contains("DR")) return kFormFill;
  if (dict.contains("Producer") || dict.contains("ModDate") || dict.contains("CreationDate")) return kMetadata;
  return old != nullptr ? kOther : kFormFill;
}

bool always_permitted(std::string_view category) {
  return category == kSignature || category == kFormFill || category == kComments || category == kMetadata ||
         category == kStore;
}

bool same_entry(const cos::XrefIndex& a, const cos::XrefIndex& b, std::uint32_t number) {
  const auto left = a.find(number);
  const auto right = b.find(number);
  if (left == a.end() && right == b.end()) return true;
  if (left == a.end() || right == b.end()) return false;
  if (left->second.index() != right->second.index()) return false;
  if (const auto* free = std::get_if<cos::XrefFree>(&left->second)) {
    return free->generation == std::get<cos::XrefFree>(right->second).generation;
  }
  return left->second == right->second;
}

// Unchanged without loading anything: the same place in both indexes and no edit since.
bool same_location(const CosDocument& current, const CosDocument& signed_revision, std::uint32_t number) {
  const auto now = current.xref().find(number);
  const auto then = signed_revision.xref().find(number);
  if (now == current.xref().end() || then == signed_revision.xref().end()) return false;
  if (const auto* a = std::get_if<cos::XrefInFile>(&now->second)) {
    const auto* b = std::get_if<cos::XrefInFile>(&then->second);
    return b != nullptr && a->offset == b->offset && a->generation == b->generation;
  }
  if (const auto* a = std::get_if<cos::XrefCompressed>(&now->second)) {
    const auto* b = std::get_if<cos::XrefCompressed>(&then->second);
    return b != nullptr && *a == *b && !current.changes().contains(a->stream_number) &&
           same_entry(current.xref(), signed_revision.xref(), a->stream_number);
  }
  return false;
}

std::unordered_set<ObjectId, cos::ObjectIdHash> page_content_ids(const CosDocument& signed_revision) {
  std::unordered_set<ObjectId, cos::ObjectIdHash> ids;
  const auto pages = annot::annot_list_page_ids(signed_revision);
  if (!pages) return ids;
  for (const ObjectId& page : *pages) {
    const cos::ObjectRef object = signed_revision.get_object(page.number);
    const CosDictionary* dict = dictionary_of(*object);
    const CosObject* contents = dict != nullptr ? dict->get("Contents") : nullptr;
    if (contents == nullptr) continue;
    if (const auto* array = contents->as_array()) {
      for (const ObjectId& id : reference_ids(*array)) ids.insert(id);
    } else if (const auto* ref = contents->as_reference()) {
      const cos::ObjectRef target = signed_revision.get_object(ref->number);
      if (const auto* array = target->as_array()) {
        for (const ObjectId& id : reference_ids(*array)) ids.insert(id);
      }
      ids.insert(*ref);
    }
  }
  return ids;
}

std::optional<ObjectId> metadata_reference(const CosDocument& signed_revision) {
  cos::ObjectRef holder;
  const CosDictionary* catalog = catalog_of(signed_revision, holder);
  if (catalog == nullptr) return std::nullopt;
  return catalog->get_reference("Metadata");
}

void add_once(std::vector<std::string>& list, std::string_view name) {
  if (std::ranges::find(list, name) == list.end()) list.emplace_back(name);
}

}  // namespace

ChangeVerdict classify_changes(const CosDocument& current, std::optional<CosDocument> signed_revision, bool certified,
                               std::uint8_t permission) {
  if (!signed_revision) return {ChangeVerdict::Kind::NotPermitted, {"the signed version could not be read"}};
  const CosDocument& old_document = *signed_revision;
  const auto content_ids = page_content_ids(old_document);
  const auto metadata = metadata_reference(old_document);
  const auto store_numbers = accepted_store_numbers(current, old_document);
  const bool comments_locked = certified && permission != 3;
  const bool form_fill_locked = certified && permission != 2 && permission != 3;

  std::vector<std::string> permitted;
  std::vector<std::string> not_permitted;
  for (const std::uint32_t number : current.object_numbers()) {
    if (!current.changes().contains(number) && same_location(current, old_document, number)) continue;
    const std::uint16_t generation = current.generation_of(number);
    const cos::ObjectRef now = current.get_object(number);
    const auto then = old_document.load_object(number);
    const bool is_new = !then || (*then)->kind() == cos::CosKind::Null;
    if (!is_new && **then == *now) continue;

    std::optional<std::string_view> category;
    if (store_numbers.contains(number)) {
      category = kStore;
    } else if (const auto* dict = now->as_dictionary()) {
      const CosDictionary* old_dict = is_new ? nullptr : dictionary_of(**then);
      category = classify_dictionary(current, old_document, *dict, old_dict);
    } else if (const auto* stream = now->as_stream()) {
      const auto type = stream->dict.get_name("Type");
      if (content_ids.contains(ObjectId{number, generation})) {
        category = kPageContent;
      } else if (type == "XRef" || type == "ObjStm" || is_new) {
        category = std::nullopt;
      } else if (type == "Metadata" && metadata && metadata->number == number) {
        category = generation == metadata->generation ? kMetadata : kOther;
      } else {
        category = kOther;
      }
    } else if (!is_new) {
      category = kOther;
    }
    if (!category) continue;
    const bool allowed = always_permitted(*category) && !(comments_locked && *category == kComments) &&
                         !(form_fill_locked && *category == kFormFill);
    add_once(allowed ? permitted : not_permitted, *category);
  }
  if (!not_permitted.empty()) return {ChangeVerdict::Kind::NotPermitted, std::move(not_permitted)};
  return {ChangeVerdict::Kind::Permitted, std::move(permitted)};
}

}  // namespace quirelet::sign
