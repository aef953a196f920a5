#pragma once
// How the XFA code reads and stores objects: entries looked up by exact key with one reference
// followed, dictionaries taken from streams too, and objects stored under a number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::xfa::detail {

// A resolved value held for as long as it is looked at.
class Held {
 public:
  Held() = default;
  explicit Held(cos::ObjectRef ref) : ref_(std::move(ref)) {}
  [[nodiscard]] const cos::CosObject& operator*() const noexcept { return ref_ ? *ref_ : null_; }
  [[nodiscard]] const cos::CosObject* operator->() const noexcept { return &**this; }
  [[nodiscard]] const cos::CosDictionary* dictionary() const noexcept { return (**this).dictionary_of(); }

 private:
  cos::ObjectRef ref_;
  cos::CosObject null_;
};

// A reference fetched through the document, any other value copied; missing reads as Null.
[[nodiscard]] Held resolve(const cos::CosDocument& document, const cos::CosObject* value);
// The first entry `key` of the dictionary, resolved.
[[nodiscard]] Held resolve_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                 std::string_view key);
// A String's text as a PDF text string, or none for any other kind.
[[nodiscard]] std::optional<std::string> text_of(const cos::CosObject& value);
// The entry `key` of the dictionary of object `number` (dictionary or stream), resolved.
[[nodiscard]] Held field_entry(const cos::CosDocument& document, std::uint32_t number, std::string_view key);

// Stores `object` under the next free number, generation 0.
std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object);
// Stores `object` under `id`, raising the next free number past it.
void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object);

}  // namespace quirelet::xfa::detail
