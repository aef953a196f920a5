#include <algorithm>
#include <set>
#include <span>

#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::forms {

namespace {

struct TabRecord {
  std::uint64_t order;
  std::string name;
};

std::set<cos::ObjectId> page_widget_ids(const std::vector<FormField>& fields, std::uint64_t page) {
  std::set<cos::ObjectId> ids;
  for (const FormField& field : fields)
    for (const FieldWidget& widget : field.widgets)
      if (widget.page == page) ids.insert(widget.id);
  return ids;
}

// The list with its references to members replaced, front to back, by the ids of the new order;
// once that runs out the remaining members keep their places, as every other element does.
cos::CosArray reorder_references_in_list(const cos::CosArray& items, const std::set<cos::ObjectId>& members,
                                         std::span<const cos::ObjectId> new_order) {
  cos::CosArray reordered;
  std::size_t next = 0;
  for (const cos::CosObject& item : items) {
    const auto* ref = item.as_reference();
    if (ref != nullptr && members.contains(*ref) && next < new_order.size())
      reordered.emplace_back(new_order[next++]);
    else
      reordered.push_back(item);
  }
  return reordered;
}

std::expected<void, FormError> set_page_annots(cos::CosDocument& doc, cos::ObjectId page, cos::CosArray items) {
  cos::CosObject object = detail::copy_object(doc, page);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(page));
  dict->set("Annots", cos::CosObject(std::move(items)));
  detail::set_object(doc, page, std::move(object));
  return {};
}

std::expected<void, FormError> remove_page_tabs(cos::CosDocument& doc, cos::ObjectId page) {
  cos::CosObject object = detail::copy_object(doc, page);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(page));
  dict->remove("Tabs");
  detail::set_object(doc, page, std::move(object));
  return {};
}

}  // namespace

std::expected<void, FormError> set_tab_order(cos::CosDocument& doc, std::span<const std::uint64_t> pages,
                                             TabOrder order) {
  const std::vector<cos::ObjectId> page_ids = list_page_ids(doc);
  for (const std::uint64_t index : pages) {
    if (index >= page_ids.size())
      return std::unexpected(FormError::from_message("page " + std::to_string(index + 1) + " does not exist"));
    const cos::ObjectId id = page_ids[index];
    cos::CosObject object = detail::copy_object(doc, id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(id));
    switch (order) {
      case TabOrder::Rows: dict->set("Tabs", cos::CosObject::new_name("R")); break;
      case TabOrder::Columns: dict->set("Tabs", cos::CosObject::new_name("C")); break;
      case TabOrder::Structure: dict->set("Tabs", cos::CosObject::new_name("S")); break;
      case TabOrder::Unspecified: dict->remove("Tabs"); break;
    }
    detail::set_object(doc, id, std::move(object));
  }
  return {};
}

std::expected<void, FormError> move_field_in_tab_order(cos::CosDocument& doc, std::string_view name, bool earlier) {
  const std::vector<FormField> fields = collect_fields(doc);
  const auto field = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  if (field == fields.end()) return std::unexpected(FormError::no_such_field(std::string(name)));
  std::optional<std::uint64_t> page;
  for (const FieldWidget& widget : field->widgets)
    if (widget.page && (!page || *widget.page < *page)) page = widget.page;
  if (!page) return std::unexpected(FormError::from_message(std::string(name) + " is not on a page"));

  std::vector<TabRecord> records;
  for (const FormField& f : fields) {
    std::optional<std::uint64_t> smallest;
    for (const FieldWidget& widget : f.widgets)
      if (widget.page == page && (!smallest || widget.tab_index < *smallest)) smallest = widget.tab_index;
    if (smallest) records.push_back({*smallest, f.name});
  }
  std::stable_sort(records.begin(), records.end(), [](const TabRecord& a, const TabRecord& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  const auto position =
      std::find_if(records.begin(), records.end(), [&](const TabRecord& r) { return r.name == name; });
  const std::size_t j = static_cast<std::size_t>(position - records.begin());
  if ((earlier && j == 0) || (!earlier && j + 1 >= records.size())) return {};
  std::swap(records[j], records[earlier ? j - 1 : j + 1]);

  std::vector<cos::ObjectId> new_order;
  for (const TabRecord& record : records) {
    const auto owner =
        std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == record.name; });
    for (const FieldWidget& widget : owner->widgets)
      if (widget.page == page) new_order.push_back(widget.id);
  }

  const std::vector<cos::ObjectId> page_ids = list_page_ids(doc);
  if (*page >= page_ids.size()) return std::unexpected(FormError::from_message("no such page"));
  const cos::ObjectId page_id = page_ids[*page];
  const cos::ObjectRef page_object = doc.get_object(page_id.number);
  const cos::CosDictionary* page_dict = page_object->dictionary_of();
  if (page_dict == nullptr || page_dict->get("Annots") == nullptr)
    return std::unexpected(FormError::from_message("the page has no annotations"));
  const cos::CosObject stored = *page_dict->get("Annots");
  const cos::ObjectRef resolved = doc.resolve(stored);
  const cos::CosArray items = resolved->as_array() != nullptr ? *resolved->as_array() : cos::CosArray{};

  cos::CosArray new_items = reorder_references_in_list(items, page_widget_ids(fields, *page), new_order);
  if (const auto* array_ref = stored.as_reference()) {
    detail::set_object(doc, *array_ref, cos::CosObject(std::move(new_items)));
  } else if (auto written = set_page_annots(doc, page_id, std::move(new_items)); !written) {
    return written;
  }
  return remove_page_tabs(doc, page_id);
}

}  // namespace quirelet::forms
