#pragma once
// The reading conventions every PDF/A rule shares: values resolved one level, a stream standing
// for its dictionary, names compared byte for byte.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::preflight::detail {

// A reference replaced by the object it names (Null when missing); any other value copied.
[[nodiscard]] inline cos::ObjectRef resolved(const cos::CosDocument& doc, const cos::CosObject& value) {
  return doc.resolve(value);
}

// The entry `key` resolved one level, or a Null handle when missing.
[[nodiscard]] inline cos::ObjectRef resolved_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                   std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::make_shared<const cos::CosObject>();
  return doc.resolve(*value);
}

[[nodiscard]] inline bool is_name(const cos::CosObject* value, std::string_view name) {
  return value != nullptr && value->name() == name;
}

// A name's bytes read as UTF-8 with invalid sequences replaced.
[[nodiscard]] std::string name_text(std::string_view bytes);

}  // namespace quirelet::preflight::detail
