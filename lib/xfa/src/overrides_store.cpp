// The presence and access record kept in the document, the template copy it is applied to, and
// the reads that go with it: the SOM paths of laid-out fields and the form's data.
#include <algorithm>

#include "cos_access.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/packets.hpp"

namespace quirelet::xfa {
namespace {

using detail::Held;

void read_map(const cos::CosDocument& document, const cos::CosDictionary& record, std::string_view key,
              std::map<std::string, std::string>& into) {
  const Held held = detail::resolve_entry(document, record, key);
  const cos::CosDictionary* entries = held.dictionary();
  if (entries == nullptr) return;
  std::size_t taken = 0;
  for (const cos::CosDictEntry& entry : entries->entries()) {
    if (taken++ >= kMaxStoredOverrides) break;
    const cos::CosString* value = entry.value.as_string();
    if (value == nullptr) continue;
    const std::span<const std::uint8_t> name(reinterpret_cast<const std::uint8_t*>(entry.key.data()), entry.key.size());
    into.insert_or_assign(base::utf8_lossy(name), cos::decode_text_string(*value));
  }
}

cos::CosDictionary stored_map(const std::map<std::string, std::string>& map) {
  cos::CosDictionary dict;
  std::size_t written = 0;
  for (const auto& [path, text] : map) {
    if (written++ >= kMaxStoredOverrides) break;
    dict.set(path, cos::CosObject(cos::CosString::from_text(text)));
  }
  return dict;
}

}  // namespace

std::optional<AcroFormRef> find_acroform(const cos::CosDocument& document) {
  const cos::CosObject* root = document.trailer.get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::nullopt;
  const Held catalog = detail::resolve(document, root);
  if (catalog.dictionary() == nullptr) return std::nullopt;
  const cos::CosObject* entry = catalog.dictionary()->get("AcroForm");
  if (entry == nullptr) return std::nullopt;
  AcroFormRef found;
  if (const cos::ObjectId* ref = entry->as_reference()) {
    found.indirect = true;
    found.id = *ref;
  }
  const Held acroform = detail::resolve(document, entry);
  if (acroform.dictionary() == nullptr) return std::nullopt;
  found.dictionary = acroform.dictionary()->clone();
  return found;
}

XfaOverrides read_xfa_overrides(const cos::CosDocument& document) {
  XfaOverrides overrides;
  const auto acroform = find_acroform(document);
  if (!acroform) return overrides;
  const Held record = detail::resolve_entry(document, acroform->dictionary, "QZXfaOverrides");
  if (record.dictionary() == nullptr) return overrides;
  read_map(document, *record.dictionary(), "Presence", overrides.presence);
  read_map(document, *record.dictionary(), "Access", overrides.access);
  return overrides;
}

std::expected<void, XfaError> write_xfa_overrides(cos::CosDocument& document, const XfaOverrides& overrides) {
  const cos::CosObject* root = document.trailer.get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return {};
  const cos::ObjectId root_id = *root->as_reference();
  auto acroform = find_acroform(document);
  if (!acroform) return {};
  if (overrides.presence.empty() && overrides.access.empty()) {
    acroform->dictionary.remove("QZXfaOverrides");
  } else {
    cos::CosDictionary record;
    if (!overrides.presence.empty()) record.set("Presence", cos::CosObject(stored_map(overrides.presence)));
    if (!overrides.access.empty()) record.set("Access", cos::CosObject(stored_map(overrides.access)));
    acroform->dictionary.set("QZXfaOverrides", cos::CosObject(std::move(record)));
  }
  if (acroform->indirect) {
    document.set_object(acroform->id, cos::CosObject(std::move(acroform->dictionary)));
    return {};
  }
  cos::CosObject catalog = document.get_object(root_id.number)->clone();
  cos::CosDictionary* dict = catalog.as_dictionary();
  if (dict == nullptr && catalog.as_stream() != nullptr) dict = &catalog.as_stream()->dict;
  if (dict == nullptr) return std::unexpected(XfaError::document(cos::CosError::not_dictionary(root_id)));
  dict->set("AcroForm", cos::CosObject(std::move(acroform->dictionary)));
  document.set_object(root_id, std::move(catalog));
  return {};
}

XfaTemplate template_with_overrides(const XfaTemplate& xfa_template, const XfaOverrides& overrides) {
  XfaTemplate copy = xfa_template.clone();
  if (overrides.presence.empty() && overrides.access.empty()) return copy;
  std::vector<XfaNode> top;
  top.emplace_back(std::move(copy.root));
  apply_xfa_overrides(top, "", overrides, 0);
  copy.root = std::move(*top.front().subform());
  return copy;
}

FieldSomMap map_fields_by_som(const cos::CosDocument& document) {
  FieldSomMap map;
  const auto acroform = find_acroform(document);
  if (!acroform) return map;
  const Held fields = detail::resolve_entry(document, acroform->dictionary, "Fields");
  const cos::CosArray* array = fields->as_array();
  if (array == nullptr) return map;
  for (const cos::CosObject& element : *array)
    if (const cos::ObjectId* ref = element.as_reference()) collect_field_som_names(document, ref->number, "", map, 0);
  return map;
}

std::optional<XfaDataTree> read_xfa_data(const cos::CosDocument& document) {
  const auto packets = read_xfa_packets(document);
  if (!packets || !*packets) return std::nullopt;
  return parse_xfa_datasets((*packets)->xml);
}

}  // namespace quirelet::xfa
