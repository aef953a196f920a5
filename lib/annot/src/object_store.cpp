/*
 * Shared helpers that forward writes to the document, look values up through at most one
 * reference, and convert between bytes, text and PDF objects. resolve_entry finds a key and leaves
 * the reference to resolve_value.
 */
#include "object_store.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::annot::detail {

std::uint32_t add_object(cos::CosDocument& doc, cos::CosObject object) {
  return doc.add_object(std::move(object));
}

void set_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object) {
  doc.set_object(id, std::move(object));
}

cos::CosDictionary* dictionary_of(cos::CosObject& object) noexcept {
  if (auto* dict = object.as_dictionary()) return dict;
  if (auto* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

std::string name_text(const cos::CosObject* object) {
  if (object == nullptr) return {};
  const auto bytes = object->name();
  if (!bytes) return {};
  return base::utf8_lossy(base::byte_view(*bytes));
}

std::string subtype_text(const cos::CosDictionary& dict) {
  return name_text(dict.get("Subtype"));
}

ResolvedEntry resolve_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict, std::string_view key) {
  // Static because the result carries a pointer: a local Null would be gone once the function
  // returns.
  static const cos::CosObject kNull;
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return {nullptr, &kNull};
  return resolve_value(doc, *value);
}

ResolvedEntry resolve_value(const cos::CosDocument& doc, const cos::CosObject& value) {
  if (const cos::ObjectId* ref = value.as_reference()) {
    cos::ObjectRef held = doc.get_object(ref->number);
    // The pointer is taken before `held` is moved into the result, as the moved-from handle can't
    // be relied on to give it. The result then keeps the target held.
    const cos::CosObject* target = held.get();
    return {std::move(held), target};
  }
  return {nullptr, &value};
}

cos::CosObject byte_string(std::string_view bytes) {
  return cos::CosObject::new_string(bytes);
}
cos::CosObject text_string(std::string_view text) {
  return cos::CosObject(cos::CosString::from_text(text));
}
cos::CosObject name(std::string_view bytes) {
  return cos::CosObject::new_name(bytes);
}

std::string trim_white_space(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

bool valid_coordinate(double x) noexcept {
  // The limit itself is refused: 9,999,999.5 passes and 10,000,000 does not, with either sign.
  return std::isfinite(x) && std::fabs(x) < 10'000'000.0;
}

}  // namespace quirelet::annot::detail
