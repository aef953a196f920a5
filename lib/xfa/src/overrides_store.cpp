// The presence and access that form scripts set, kept in the document between layouts and
// applied to a copy of the template before each one; and the reads that go with them: the SOM
// paths of laid-out fields and the form's data.
#include "cos_access.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/packets.hpp"

namespace quirelet::xfa {

namespace {

const cos::CosDictionary* held_dictionary(const detail::Held& held) {
  return held.dictionary();
}

// A missing or malformed dictionary leaves the target as it was. Entries that aren't strings are
// skipped but still count towards the limit, which bounds the loop and not just the result.
void read_map(const cos::CosDocument& document, const cos::CosDictionary& stored, std::string_view key,
              std::map<std::string, std::string>& into) {
  const detail::Held held = detail::resolve_entry(document, stored, key);
  const cos::CosDictionary* dict = held_dictionary(held);
  if (dict == nullptr) return;
  std::size_t taken = 0;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    if (++taken > kMaxStoredOverrides) break;
    const cos::CosString* value = entry.value.as_string();
    if (value == nullptr) continue;
    const std::string& name = entry.key;
    // Names are raw bytes in the document, so they are read as UTF-8 with bad sequences replaced.
    // Should two names become equal that way, the later entry wins.
    std::string path = base::utf8_lossy(base::byte_view(name));
    into.insert_or_assign(std::move(path), cos::decode_text_string(*value));
  }
}

// Stops at the same limit as read_map, so whatever is written here can be read back in full.
// Beyond it, the paths that sort last are dropped, as the map is in path order.
cos::CosObject stored_map(const std::map<std::string, std::string>& map) {
  cos::CosDictionary dict;
  std::size_t written = 0;
  for (const auto& [path, value] : map) {
    if (++written > kMaxStoredOverrides) break;
    dict.set(path, cos::CosObject(cos::CosString::from_text(value)));
  }
  return cos::CosObject(std::move(dict));
}

}  // namespace

// Gives a private copy of the form together with the place it came from. Edits to the copy reach
// the document only when a caller stores it. A missing catalog or form, or one that isn't a
// dictionary, gives none.
std::optional<AcroFormRef> find_acroform(const cos::CosDocument& document) {
  const auto root = document.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog ? catalog->dictionary_of() : nullptr;
  if (catalog_dict == nullptr) return std::nullopt;
  const cos::CosObject* entry = catalog_dict->get("AcroForm");
  if (entry == nullptr) return std::nullopt;
  AcroFormRef found;
  // The id is kept because resolving the entry loses it, and write_xfa_overrides needs it to
  // replace the right object.
  if (const cos::ObjectId* ref = entry->as_reference()) {
    found.indirect = true;
    found.id = *ref;
  }
  const detail::Held form = detail::resolve(document, entry);
  if (form.dictionary() == nullptr) return std::nullopt;
  found.dictionary = form.dictionary()->clone();
  return found;
}

// A document without a form or without stored overrides reads as two empty maps, which
// template_with_overrides treats as nothing to apply.
XfaOverrides read_xfa_overrides(const cos::CosDocument& document) {
  XfaOverrides overrides;
  const auto form = find_acroform(document);
  if (!form) return overrides;
  const detail::Held stored = detail::resolve_entry(document, form->dictionary, "QZXfaOverrides");
  if (stored.dictionary() == nullptr) return overrides;
  read_map(document, *stored.dictionary(), "Presence", overrides.presence);
  read_map(document, *stored.dictionary(), "Access", overrides.access);
  return overrides;
}

// Replaces the stored overrides as a whole instead of merging, so the caller passes the complete
// set. Without a catalog or form there is nowhere to keep them, and the call succeeds without
// writing.
std::expected<void, XfaError> write_xfa_overrides(cos::CosDocument& document, const XfaOverrides& overrides) {
  const auto root = document.trailer().get_reference("Root");
  if (!root) return {};
  auto form = find_acroform(document);
  if (!form) return {};
  // With nothing to keep, the entry is removed, so overrides from an earlier write don't linger.
  // Likewise, a single empty map is left out of the new entry.
  if (overrides.presence.empty() && overrides.access.empty()) {
    form->dictionary.remove("QZXfaOverrides");
  } else {
    cos::CosDictionary stored;
    if (!overrides.presence.empty()) stored.set("Presence", stored_map(overrides.presence));
    if (!overrides.access.empty()) stored.set("Access", stored_map(overrides.access));
    form->dictionary.set("QZXfaOverrides", cos::CosObject(std::move(stored)));
  }
  // An indirect form is replaced under its own id and the catalog stays as it is. A direct one is
  // part of the catalog, which has to be rewritten around it.
  if (form->indirect) {
    document.set_object(form->id, cos::CosObject(std::move(form->dictionary)));
    return {};
  }
  return store_acroform_in_catalog(document, *root, std::move(form->dictionary));
}

// Used for a form held directly in the catalog. The catalog is copied, its AcroForm replaced and
// the copy stored under the same id, so its other entries are kept. A root that doesn't load as a
// dictionary is an error, and nothing is changed then.
std::expected<void, XfaError> store_acroform_in_catalog(cos::CosDocument& document, cos::ObjectId root,
                                                        cos::CosDictionary form) {
  const cos::ObjectRef catalog = document.get_object(root.number);
  if (!catalog || catalog->dictionary_of() == nullptr) {
    return std::unexpected(XfaError::Document{cos::CosError::not_dictionary(root)});
  }
  cos::CosObject copy = catalog->clone();
  cos::CosDictionary& dict = copy.as_stream() != nullptr ? copy.as_stream()->dict : *copy.as_dictionary();
  dict.set("AcroForm", cos::CosObject(std::move(form)));
  document.set_object(root, std::move(copy));
  return {};
}

// The template passed in is never changed, so it can serve again for the next layout with other
// overrides.
XfaTemplate template_with_overrides(const XfaTemplate& xfa_template, const XfaOverrides& overrides) {
  XfaTemplate copy = xfa_template.clone();
  if (overrides.presence.empty() && overrides.access.empty()) return copy;
  // The root is wrapped in a one-element list so that it goes through the same naming as its
  // descendants. A root named "form1" gets the path "form1[0]", can be overridden itself, and
  // starts every path below it.
  std::vector<XfaNode> nodes;
  nodes.emplace_back(std::move(copy.root));
  apply_xfa_overrides(nodes, "", overrides, 0);
  // The pointer can't be null, as the node was built from a subform, and overrides change members
  // but never a node's kind.
  copy.root = std::move(*nodes.front().subform());
  return copy;
}

// Starts from each referenced entry in Fields with an empty parent name; direct entries are passed
// over. One map collects all of them, so its size limit covers the whole form.
FieldSomMap map_fields_by_som(const cos::CosDocument& document) {
  FieldSomMap map;
  const auto acroform = find_acroform(document);
  if (!acroform) return map;
  const detail::Held fields = detail::resolve_entry(document, acroform->dictionary, "Fields");
  const cos::CosArray* array = fields->as_array();
  if (array == nullptr) return map;
  for (const cos::CosObject& element : *array)
    if (const cos::ObjectId* ref = element.as_reference()) collect_field_som_names(document, ref->number, "", map, 0);
  return map;
}

std::optional<XfaDataTree> read_xfa_data(const cos::CosDocument& document) {
  const auto packets = read_xfa_packets(document);
  // A read error and a document without XFA both give none, so callers can't tell them apart here.
  if (!packets || !*packets) return std::nullopt;
  return parse_xfa_datasets((*packets)->xml);
}

}  // namespace quirelet::xfa
