// Copies of a field's first widget on further pages, all kids of the one field so that they
// show and change one value. A field that is its own widget is split first, since a widget
// dictionary cannot hold kids.
#include <optional>
#include <unordered_set>

#include "field_links.hpp"
#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {
namespace {

// The entries that belong to the widget annotation rather than to the field.
constexpr std::string_view kWidgetKeys[] = {"Type", "Subtype", "Rect", "P",      "AP", "AS",
                                            "MK",   "F",       "BS",   "Border", "H",  "StructParent"};

cos::CosDictionary entries_of(const cos::CosDocument& doc, cos::ObjectId id) {
  const cos::ObjectRef object = doc.get_object(id.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  return dict != nullptr ? dict->clone() : cos::CosDictionary{};
}

// A copy of the value of the dictionary's first Annots entry.
std::optional<cos::CosObject> page_annots_entry(const cos::CosDictionary& dict) {
  const cos::CosObject* annots = dict.get("Annots");
  if (annots == nullptr) return std::nullopt;
  return annots->clone();
}

// Stores the page back with its inline annotation list `annots` pointing at `to` where it named
// `from`.
std::expected<void, FormError> redirect_page_annots(cos::CosDocument& doc, cos::ObjectId page, cos::CosArray annots,
                                                    cos::ObjectId from, cos::ObjectId to) {
  cos::CosArray items = detail::replace_reference_in_list(annots, from, to);
  return detail::change_dictionary(
      doc, page, [&](cos::CosDictionary& page_dict) { page_dict.set("Annots", cos::CosObject(std::move(items))); });
}

// Points the page's annotation list, inline or an array of its own, at the split-off widget.
std::expected<void, FormError> redirect_widget_on_page(cos::CosDocument& doc, cos::ObjectId page, cos::ObjectId from,
                                                       cos::ObjectId to) {
  std::optional<cos::CosObject> annots = page_annots_entry(entries_of(doc, page));
  if (!annots) return {};
  if (cos::CosArray* inline_items = annots->as_array()) {
    return redirect_page_annots(doc, page, std::move(*inline_items), from, to);
  }
  if (const cos::ObjectId* ref = annots->as_reference()) {
    const cos::ObjectRef array = doc.get_object(ref->number);
    if (const cos::CosArray* shared = array->as_array())
      detail::set_object(doc, *ref, cos::CosObject(detail::replace_reference_in_list(*shared, from, to)));
  }
  return {};
}

// Moves the widget entries of a field that is its own widget into a new kid; the kid's id.
std::expected<cos::ObjectId, FormError> split_field(cos::CosDocument& doc, const FormField& field,
                                                    const FieldWidget& widget, std::span<const cos::ObjectId> pages) {
  const cos::CosDictionary entries = entries_of(doc, field.id);
  cos::CosDictionary kid;
  for (const std::string_view key : kWidgetKeys)
    if (const cos::CosObject* value = entries.get(key)) kid.set(std::string(key), value->clone());
  kid.set("Parent", cos::CosObject(field.id));
  const cos::ObjectId kid_id{detail::add_object(doc, cos::CosObject(std::move(kid))), 0};
  auto moved = detail::change_dictionary(doc, field.id, [&](cos::CosDictionary& dict) {
    for (const std::string_view key : kWidgetKeys) dict.remove(key);
    dict.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(kid_id)}));
  });
  if (!moved) return std::unexpected(std::move(moved.error()));
  if (widget.page && *widget.page < pages.size()) {
    if (auto redirected = redirect_widget_on_page(doc, pages[*widget.page], field.id, kid_id); !redirected)
      return std::unexpected(std::move(redirected.error()));
  }
  return kid_id;
}

}  // namespace

std::expected<std::uint64_t, FormError> duplicate_field(cos::CosDocument& doc, std::string_view name,
                                                        std::span<const std::uint64_t> pages) {
  auto found = detail::named_field(doc, name);
  if (!found) return std::unexpected(std::move(found.error()));
  const FormField& field = *found;
  if (field.widgets.empty()) return std::unexpected(FormError::from_message(std::string(name) + " has no widget"));
  const std::vector<cos::ObjectId> page_ids = list_page_ids(doc);
  for (const std::uint64_t page : pages) {
    if (page >= page_ids.size())
      return std::unexpected(FormError::from_message("page " + std::to_string(page + 1) + " does not exist"));
  }
  std::unordered_set<std::uint64_t> occupied;
  for (const FieldWidget& widget : field.widgets)
    if (widget.page) occupied.insert(*widget.page);
  std::vector<std::uint64_t> targets;
  for (const std::uint64_t page : pages)
    if (!occupied.contains(page)) targets.push_back(page);
  if (targets.empty()) return 0;

  const FieldWidget& first = field.widgets.front();
  cos::ObjectId template_id = first.id;
  if (template_id == field.id) {
    auto kid = split_field(doc, field, first, page_ids);
    if (!kid) return std::unexpected(std::move(kid.error()));
    template_id = *kid;
  }
  const cos::CosDictionary template_entries = entries_of(doc, template_id);
  cos::CosArray copies;
  for (const std::uint64_t page : targets) {
    cos::CosDictionary copy = template_entries.clone();
    copy.set("P", cos::CosObject(page_ids[page]));
    copy.set("Parent", cos::CosObject(field.id));
    copy.remove("StructParent");
    const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(copy)));
    if (auto linked = detail::append_page_annot(doc, page_ids[page], number); !linked)
      return std::unexpected(std::move(linked.error()));
    copies.emplace_back(cos::ObjectId{number, 0});
  }
  auto kids = detail::change_dictionary(doc, field.id, [&](cos::CosDictionary& dict) {
    cos::CosArray all = detail::array_elements(doc, dict.get("Kids"));
    all.insert(all.end(), copies.begin(), copies.end());
    dict.set("Kids", cos::CosObject(std::move(all)));
  });
  if (!kids) return std::unexpected(std::move(kids.error()));
  if (auto drawn = build_widget_appearance(doc, name); !drawn) return std::unexpected(std::move(drawn.error()));
  return targets.size();
}

}  // namespace quirelet::forms
