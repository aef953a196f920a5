// Removing hidden information by category, and sanitizing (every category). Keys leave their
// dictionaries and items their arrays; the objects they named stay unreferenced, and the
// full-rewrite flag keeps them out of the next saved file.
#include <algorithm>

#include "annotation_kinds.hpp"
#include "object_access.hpp"
#include "quirelet/edit/flatten.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::redact {
namespace {

using Category = HiddenInfoCategory;

// Holds a span, not a copy, so the caller's category list has to outlive the Request. Lookups are
// linear, and duplicates in the list make no difference to them.
class Request {
 public:
  explicit Request(std::span<const Category> categories) : categories_(categories) {}
  [[nodiscard]] bool has(Category category) const {
    return std::ranges::find(categories_, category) != categories_.end();
  }
  [[nodiscard]] bool empty() const { return categories_.empty(); }

 private:
  std::span<const Category> categories_;
};

// The projection compares each entry's category field. A category absent from the report counts as
// 0, so callers can treat "not reported" and "nothing found" alike.
std::uint64_t count_of(const HiddenInfoReport& report, Category category) {
  const auto found = std::ranges::find(report, category, &HiddenInfoCount::category);
  return found == report.end() ? 0 : found->count;
}

// Returns a copy for the caller to edit; the document changes only once that copy is handed to
// detail::set_object. The id must name an existing object, since the lookup is dereferenced
// directly. An object that carries no dictionary yields an error.
std::expected<cos::CosObject, RedactError> load_dictionary_object(const cos::CosDocument& document, cos::ObjectId id) {
  cos::CosObject object = *document.get_object(id.number);
  if (object.dictionary_of() == nullptr)
    return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(id)));
  return object;
}

// A missing Subtype becomes an empty string, which equals none of the literal names compared in
// this code.
std::string subtype_of(const cos::CosDictionary& dict) {
  return std::string(dict.get_name("Subtype").value_or(""));
}

// Appearances for the widgets that lack one, then every widget drawn into its page, then the
// form itself gone: the values stay visible as page content.
std::expected<void, RedactError> flatten_form(cos::CosDocument& document, cos::ObjectId catalog_id) {
  for (const forms::FormField& field : forms::collect_fields(document)) {
    // A widget whose object can't be found or has no dictionary counts as lacking an appearance.
    // One such widget is enough to build for the whole field, because the builder goes by field
    // name. A field with no widgets is skipped, as any_of over an empty range is false.
    const bool needs_appearance = std::ranges::any_of(field.widgets, [&](const forms::FieldWidget& widget) {
      const cos::ObjectRef object = document.get_object(widget.id.number);
      const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
      return dict == nullptr || !dict->contains("AP");
    });
    if (!needs_appearance) continue;
    if (auto built = forms::build_widget_appearance(document, field.name); !built)
      return std::unexpected(RedactError::form(std::move(built.error())));
  }
  // Selects every page by zero-based index: a three-page document gives 0, 1, 2.
  std::vector<std::uint64_t> pages(pagetree::flatten_page_tree(document).size());
  for (std::uint64_t k = 0; k < pages.size(); ++k) pages[k] = k;
  if (auto flattened = edit::flatten_page_annotations(document, pages, edit::FlattenMode::Kinds{false, true});
      !flattened)
    return std::unexpected(RedactError::edit(std::move(flattened.error())));
  // Loaded only after flattening, so the write below can't put back a catalog copied before it. A
  // failure in either earlier step returns before AcroForm is touched.
  auto catalog = load_dictionary_object(document, catalog_id);
  if (!catalog) return std::unexpected(catalog.error());
  detail::dictionary_of(*catalog)->remove("AcroForm");
  detail::set_object(document, catalog_id, std::move(*catalog));
  return {};
}

// One matching category is enough: a Link goes when LinksActionsScripts is requested, whatever
// else is in the list.
bool annotation_goes(const Request& request, const std::string& subtype) {
  if (request.empty()) return false;
  if (request.has(Category::Comments) && detail::is_comment_subtype(subtype)) return true;
  if (request.has(Category::Attachments) && subtype == "FileAttachment") return true;
  return request.has(Category::LinksActionsScripts) && subtype == "Link";
}

// Works in two passes over the page's annotations: the first notes the ids that go, the second
// builds the list that stays. A popup may be listed before its parent, so one pass would miss it.
// With popup 12 listed first, its Parent being 11, and note 11 going, the popup is dropped as
// well.
std::expected<void, RedactError> strip_page(cos::CosDocument& document, const pagetree::PageEntry& entry,
                                            const Request& request) {
  const cos::CosArray items = page_annotation_items(document, entry.dict);
  std::vector<cos::ObjectId> going;
  for (const cos::CosObject& item : items) {
    const cos::ObjectId* ref = item.as_reference();
    // A direct item has no object id to note; the second pass keeps it unchanged.
    if (ref == nullptr) continue;
    const cos::ObjectRef object = document.get_object(ref->number);
    const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
    if (dict != nullptr && annotation_goes(request, subtype_of(*dict))) going.push_back(*ref);
  }
  const auto noted = [&](const cos::ObjectId& id) { return std::ranges::find(going, id) != going.end(); };
  cos::CosArray kept;
  for (const cos::CosObject& item : items) {
    const cos::ObjectId* ref = item.as_reference();
    if (ref == nullptr) {
      kept.push_back(item);
      continue;
    }
    const cos::ObjectRef object = document.get_object(ref->number);
    // Stands in for a reference that leads to no dictionary: no subtype, parent or actions, so the
    // item falls through and is kept.
    const cos::CosDictionary empty;
    const cos::CosDictionary& dict = object && object->dictionary_of() ? *object->dictionary_of() : empty;
    const std::string subtype = subtype_of(dict);
    const auto parent = dict.get_reference("Parent");
    if (noted(*ref) || (subtype == "Popup" && parent && noted(*parent))) continue;
    // Annotations that stay on the page still lose their actions. The object is rewritten under
    // its own id, so the reference pushed below remains valid. Both keys are removed whichever one
    // brought us here.
    if (request.has(Category::LinksActionsScripts) &&
        (dict.contains("AA") || (subtype == "Widget" && dict.contains("A")))) {
      auto annotation = load_dictionary_object(document, *ref);
      if (!annotation) return std::unexpected(annotation.error());
      detail::dictionary_of(*annotation)->remove("AA");
      detail::dictionary_of(*annotation)->remove("A");
      detail::set_object(document, *ref, std::move(*annotation));
    }
    kept.push_back(item);
  }
  auto page = load_dictionary_object(document, entry.id);
  if (!page) return std::unexpected(page.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*page);
  // An emptied list removes the key instead of leaving an empty array. Otherwise the new array is
  // stored directly in the page, even if Annots was a reference before.
  if (kept.empty()) {
    dict.remove("Annots");
  } else {
    dict.set("Annots", cos::CosObject(std::move(kept)));
  }
  // These page keys depend on the request alone, not on the report's counts.
  if (request.has(Category::PrivateData)) dict.remove("PieceInfo");
  if (request.has(Category::Metadata)) dict.remove("Metadata");
  if (request.has(Category::LinksActionsScripts)) dict.remove("AA");
  detail::set_object(document, entry.id, std::move(*page));
  return {};
}

// The array's items less the references to hidden layers; nested arrays stay as they are.
cos::CosArray without_layers(const cos::CosArray& items, std::span<const cos::ObjectId> layers) {
  // Order is preserved: references 5, 6, 7 with layer 6 hidden become 5, 7.
  cos::CosArray kept;
  for (const cos::CosObject& item : items) {
    const cos::ObjectId* ref = item.as_reference();
    if (ref != nullptr && std::ranges::find(layers, *ref) != layers.end()) continue;
    kept.push_back(item);
  }
  return kept;
}

// The value may be direct or a reference. The filtered copy is stored directly in dict, and an
// array object it referred to is not edited. A missing or non-array value is left alone.
void filter_array_entry(const cos::CosDocument& document, cos::CosDictionary& dict, std::string_view key,
                        std::span<const cos::ObjectId> layers) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return;
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr || held->as_array() == nullptr) return;
  dict.set(std::string(key), cos::CosObject(without_layers(*held->as_array(), layers)));
}

// Edits are made on separate dictionaries and stored back from the inside out: D into the
// properties, then the properties into the catalog. Skipping either set would lose the filtering
// beneath it.
void drop_hidden_layers(const cos::CosDocument& document, cos::CosDictionary& catalog,
                        std::span<const cos::ObjectId> layers) {
  if (layers.empty()) return;
  auto properties = resolve_dictionary_entry(document, catalog, "OCProperties");
  if (!properties) return;
  filter_array_entry(document, *properties, "OCGs", layers);
  if (auto config = resolve_dictionary_entry(document, *properties, "D")) {
    for (const std::string_view key : {"ON", "OFF", "Order", "Locked"})
      filter_array_entry(document, *config, key, layers);
    properties->set("D", cos::CosObject(std::move(*config)));
  }
  catalog.set("OCProperties", cos::CosObject(std::move(*properties)));
}

// Edits only the caller's catalog and names dictionaries, which strip_hidden_information writes
// back after the last category. The trailer's Info entry is the exception and leaves the document
// at once.
void strip_catalog_category(cos::CosDocument& document, cos::CosDictionary& catalog,
                            std::optional<cos::CosDictionary>& names, Category category,
                            std::span<const cos::ObjectId> layers) {
  switch (category) {
    case Category::Metadata:
      catalog.remove("Metadata");
      document.remove_trailer_entry("Info");
      break;
    case Category::Attachments:
      if (names) names->remove("EmbeddedFiles");
      catalog.remove("AF");
      break;
    case Category::HiddenLayers: drop_hidden_layers(document, catalog, layers); break;
    case Category::Bookmarks:
      catalog.remove("Outlines");
      // UseOutlines asks viewers to open with the bookmarks panel showing, which is pointless once
      // Outlines is gone. Other page modes are kept.
      if (catalog.get_name("PageMode") == "UseOutlines") catalog.remove("PageMode");
      break;
    case Category::LinksActionsScripts:
      // OpenAction can be an action dictionary or a plain destination array. Only the dictionary
      // form is removed, so a document that merely opens at a given page still does.
      if (resolve_dictionary_entry(document, catalog, "OpenAction")) catalog.remove("OpenAction");
      catalog.remove("AA");
      if (names) names->remove("JavaScript");
      break;
    case Category::PrivateData: catalog.remove("PieceInfo"); break;
    // Nothing to do in the catalog here: strip_page takes out comments, flatten_form the form, and
    // remove_hidden_content the hidden text.
    case Category::Comments:
    case Category::FormFields:
    case Category::HiddenText: break;
  }
}

}  // namespace

// The order matters: count first, then page content, form and annotations, and the catalog last.
// An error midway returns with the earlier changes already made to the document.
std::expected<std::vector<HiddenInfoCount>, RedactError> strip_hidden_information(
    cos::CosDocument& document, std::span<const HiddenInfoCategory> categories) {
  // Counted before anything is removed, since these numbers decide which passes run and are what
  // the caller gets back.
  const HiddenInfoReport report = report_hidden_information(document);
  const auto found = document_catalog(document);
  if (!found) return std::unexpected(RedactError::no_marks());
  const cos::ObjectId catalog_id = found->first;
  const Request request(categories);
  // Keeps the content and form passes from running when the category was requested but the report
  // found nothing in it.
  const auto wanted = [&](Category category) { return request.has(category) && count_of(report, category) != 0; };

  if (wanted(Category::HiddenText) || wanted(Category::HiddenLayers)) {
    auto removed =
        remove_hidden_content(document, request.has(Category::HiddenText), request.has(Category::HiddenLayers), true);
    if (!removed) return std::unexpected(removed.error());
  }
  if (wanted(Category::FormFields)) {
    if (auto flattened = flatten_form(document, catalog_id); !flattened) return std::unexpected(flattened.error());
  }
  // The page tree is read again here because flattening may have changed the pages, and strip_page
  // takes the annotation list from entry.dict.
  for (const pagetree::PageEntry& entry : pagetree::flatten_page_tree(document)) {
    if (auto stripped = strip_page(document, entry, request); !stripped) return std::unexpected(stripped.error());
  }
  // Must be read before the loop below filters the layer lists out of the catalog.
  const std::vector<cos::ObjectId> layers = hidden_layer_ids(document);

  // Fetched anew, as flatten_form may have replaced the catalog; a copy from the start of the
  // function would bring AcroForm back.
  const cos::ObjectRef catalog_object = document.get_object(catalog_id.number);
  cos::CosDictionary catalog = catalog_object && catalog_object->dictionary_of()
                                   ? catalog_object->dictionary_of()->clone()
                                   : cos::CosDictionary{};
  std::optional<cos::CosDictionary> names = resolve_dictionary_entry(document, catalog, "Names");
  std::vector<HiddenInfoCount> result;
  for (const Category category : categories) {
    strip_catalog_category(document, catalog, names, category, layers);
    // Results follow the order of the requested categories and leave out zero counts. A category
    // listed twice is reported twice.
    if (const std::uint64_t count = count_of(report, category); count != 0) result.push_back({category, count});
  }
  // Names goes back as a direct dictionary, even if the catalog held a reference to it.
  if (names) catalog.set("Names", cos::CosObject(std::move(*names)));
  // A catalog stream keeps its data; only its dictionary changes.
  if (catalog_object && catalog_object->as_stream() != nullptr) {
    cos::CosStream stream = *catalog_object->as_stream();
    stream.dict = std::move(catalog);
    detail::set_object(document, catalog_id, cos::CosObject(std::move(stream)));
  } else {
    detail::set_object(document, catalog_id, cos::CosObject(std::move(catalog)));
  }
  // If no requested category had a count, the caller gets the no-marks error and the document is
  // not marked as sanitized here.
  if (result.empty()) return std::unexpected(RedactError::no_marks());
  document.mark_content_sanitized();
  return result;
}

// For full sanitizing, finding nothing is a success: the no-marks error becomes an empty list. The
// mark is set here because strip_hidden_information returned before setting it. Other errors pass
// through unchanged.
std::expected<std::vector<HiddenInfoCount>, RedactError> sanitize_document(cos::CosDocument& document) {
  auto result = strip_hidden_information(document, kAllHiddenInfoCategories);
  if (!result && result.error().kind == RedactError::Kind::NoMarks) {
    document.mark_content_sanitized();
    return std::vector<HiddenInfoCount>{};
  }
  return result;
}

}  // namespace quirelet::redact
