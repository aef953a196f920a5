/*
 * Looks up and edits dictionary entries by key, converts values to numbers and names, and gathers
 * the references inside an object. Lookups scan the entries in order, and set and remove act on
 * the same first match that get finds. Nothing here follows a reference: a value stored indirectly
 * has to be resolved through the document first.
 */
#include "quirelet/cos/object.hpp"

#include <cmath>
#include <limits>

namespace quirelet::cos {
namespace {

// A Real counts as an integer only when finite and integral; values past the 64-bit range
// saturate rather than overflow.
std::optional<std::int64_t> integer_of(const CosObject& object) noexcept {
  if (const auto* integer = object.as_integer()) return *integer;
  const auto* real = object.as_real();
  // 3.0 passes and becomes 3, while 2.5, NaN and the infinities give no value.
  if (real == nullptr || !std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // The largest 64-bit integer has no exact double, but 2^63 does, so the test is >= against that.
  // Casting a double outside the range would be undefined behaviour.
  if (*real >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

// Visits references depth first in stored order. Targets are not loaded, so reference cycles
// cannot trap it, and a target named twice reaches the sink twice.
template <typename Sink>
void walk_references(const CosObject& object, Sink&& sink) {
  switch (object.kind()) {
    case CosKind::Reference: sink(*object.as_reference()); break;
    case CosKind::Array:
      for (const CosObject& element : *object.as_array()) walk_references(element, sink);
      break;
    case CosKind::Dictionary:
    case CosKind::Stream:
      for (const CosDictEntry& entry : object.dictionary_of()->entries()) walk_references(entry.value, sink);
      break;
    default: break;
  }
}

}  // namespace

// The pointer leads into the entry itself, so do not hold it across a change to the dictionary.
const CosObject* CosDictionary::get(std::string_view key) const noexcept {
  for (const CosDictEntry& entry : entries_) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

CosObject* CosDictionary::get_mut(std::string_view key) noexcept {
  for (CosDictEntry& entry : entries_) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

// A key that is absent and a value that is not integral look the same to the caller, as does an
// indirect number.
std::optional<std::int64_t> CosDictionary::get_integer(std::string_view key) const noexcept {
  const CosObject* value = get(key);
  return value ? integer_of(*value) : std::nullopt;
}

std::optional<std::string_view> CosDictionary::get_name(std::string_view key) const noexcept {
  const CosObject* value = get(key);
  return value ? value->name() : std::nullopt;
}

std::optional<ObjectId> CosDictionary::get_reference(std::string_view key) const noexcept {
  const CosObject* value = get(key);
  if (value == nullptr || value->as_reference() == nullptr) return std::nullopt;
  return *value->as_reference();
}

// An existing key keeps its place in the entry order; a new one goes last.
void CosDictionary::set(std::string key, CosObject value) {
  if (CosObject* existing = get_mut(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.push_back(CosDictEntry{std::move(key), std::move(value)});
}

std::optional<CosObject> CosDictionary::remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      // The value is moved out first, since erase destroys the entry that holds it.
      CosObject value = std::move(it->value);
      entries_.erase(it);
      return value;
    }
  }
  return std::nullopt;
}

CosDictionary CosDictionary::clone() const {
  return *this;
}

std::optional<double> CosObject::as_number() const noexcept {
  // Integers beyond 2^53 may be rounded in the conversion.
  if (const auto* integer = as_integer()) return static_cast<double>(*integer);
  if (const auto* real = as_real()) return *real;
  return std::nullopt;
}

std::optional<std::int64_t> CosObject::integer_value() const noexcept {
  return integer_of(*this);
}

std::optional<std::string_view> CosObject::name() const noexcept {
  // The view borrows the name's bytes, so it must not outlive this object.
  if (const auto* name = as_name()) return std::string_view(name->bytes);
  return std::nullopt;
}

const CosDictionary* CosObject::dictionary_of() const noexcept {
  if (const auto* dict = as_dictionary()) return dict;
  if (const auto* stream = as_stream()) return &stream->dict;
  return nullptr;
}

void CosObject::collect_references(std::vector<ObjectId>& out) const {
  walk_references(*this, [&](ObjectId id) { out.push_back(id); });
}

void CosObject::enqueue_references(std::deque<ObjectId>& queue) const {
  walk_references(*this, [&](ObjectId id) { queue.push_back(id); });
}

}  // namespace quirelet::cos
