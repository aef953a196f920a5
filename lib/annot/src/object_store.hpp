#pragma once
// The few document writes the comment code makes, in the form it makes them: objects of any
// kind added under a new number or stored back under their own number and generation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot::detail {

// Stores `object` under the next number, generation 0, and returns the number.
std::uint32_t add_object(cos::CosDocument& doc, cos::CosObject object);
// Stores `object` under `id`, raising the next free number past it when needed.
void set_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object);

// The dictionary of a Dictionary or a Stream, for writing.
cos::CosDictionary* dictionary_of(cos::CosObject& object) noexcept;

// A Name's bytes decoded as UTF-8 with replacement; empty for anything else.
std::string name_text(const cos::CosObject* object);
// The /Subtype of a dictionary as text; empty when missing or not a name.
std::string subtype_text(const cos::CosDictionary& dict);
// The first `key` entry with one reference followed: a direct value is looked at where it
// stands (not copied, as comment lists are read after every edit), a referenced one is held.
class ResolvedEntry {
 public:
  ResolvedEntry(cos::ObjectRef holder, const cos::CosObject* value) : holder_(std::move(holder)), value_(value) {}
  [[nodiscard]] const cos::CosObject& operator*() const noexcept { return *value_; }
  [[nodiscard]] const cos::CosObject* operator->() const noexcept { return value_; }
  [[nodiscard]] const cos::CosObject* get() const noexcept { return value_; }

 private:
  cos::ObjectRef holder_;
  const cos::CosObject* value_;
};
// Missing keys read as Null. The dictionary must outlive the result.
ResolvedEntry resolve_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict, std::string_view key);
// The same for a value: a reference followed once, anything else looked at where it stands.
ResolvedEntry resolve_value(const cos::CosDocument& doc, const cos::CosObject& value);

// A String of plain bytes in literal form.
cos::CosObject byte_string(std::string_view bytes);
// A text string (`CosString::from_text`).
cos::CosObject text_string(std::string_view text);
cos::CosObject name(std::string_view bytes);

// The text without Unicode white space at both ends.
std::string trim_white_space(std::string_view text);

// Whether `x` is a coordinate the comment code accepts: finite and below 10,000,000 in size.
bool valid_coordinate(double x) noexcept;

}  // namespace quirelet::annot::detail
