/*
 * Gives typed access to the value held in a parsed object, and makes deep copies of objects and
 * streams. The accessors share one lookup that yields either a pointer into the object or a type
 * error, and scalars are then copied out while containers and bytes are lent. Streams change their
 * content through one method that also rewrites Length, so the two agree after each such change.
 */
#include "quirelet/pdf-reader/object.hpp"

namespace quirelet::pdf_reader {
namespace {

// Self carries constness: a const object yields a pointer to const payload, a mutable one a
// pointer through which it can be edited. The pointer is good only while the object lives and
// keeps the same kind of value. Kinds must match exactly, with no conversion and no following of
// references.
template <typename T, typename Self>
auto payload_or_error(Self& self, ObjectKind wanted)
    -> std::expected<decltype(std::get_if<T>(&self.value())), TolerantError> {
  if (auto* payload = std::get_if<T>(&self.value())) return payload;
  return std::unexpected(object_type_error(kind_name(wanted), self.type_name()));
}

}  // namespace

std::string_view kind_name(ObjectKind kind) noexcept {
  switch (kind) {
    case ObjectKind::Null: return "Null";
    case ObjectKind::Boolean: return "Boolean";
    case ObjectKind::Integer: return "Integer";
    case ObjectKind::Real: return "Real";
    case ObjectKind::Name: return "Name";
    case ObjectKind::String: return "String";
    case ObjectKind::Array: return "Array";
    case ObjectKind::Dictionary: return "Dictionary";
    case ObjectKind::Stream: return "Stream";
    case ObjectKind::Reference: return "Reference";
  }
  // The switch has no default, so a compiler that checks enum switches can report a kind left out;
  // this line serves values outside the enumerators.
  return "?";
}

TolerantObject TolerantObject::name(std::string_view text) {
  return Value(TolerantName{Bytes(text.begin(), text.end())});
}

std::expected<ObjectId, TolerantError> TolerantObject::as_reference() const {
  auto p = payload_or_error<ObjectId>(*this, ObjectKind::Reference);
  if (!p) return std::unexpected(std::move(p.error()));
  return **p;
}
std::expected<const TolerantDictionary*, TolerantError> TolerantObject::as_dictionary() const {
  return payload_or_error<TolerantDictionary>(*this, ObjectKind::Dictionary);
}
std::expected<TolerantDictionary*, TolerantError> TolerantObject::as_dictionary_mut() {
  return payload_or_error<TolerantDictionary>(*this, ObjectKind::Dictionary);
}
// The view borrows the object's own bytes, so it must not outlive the object or a change to the
// name.
std::expected<ByteView, TolerantError> TolerantObject::as_name() const {
  auto p = payload_or_error<TolerantName>(*this, ObjectKind::Name);
  if (!p) return std::unexpected(std::move(p.error()));
  return ByteView((*p)->bytes);
}
std::expected<const TolerantArray*, TolerantError> TolerantObject::as_array() const {
  return payload_or_error<TolerantArray>(*this, ObjectKind::Array);
}
std::expected<TolerantArray*, TolerantError> TolerantObject::as_array_mut() {
  return payload_or_error<TolerantArray>(*this, ObjectKind::Array);
}
std::expected<std::int64_t, TolerantError> TolerantObject::as_integer() const {
  auto p = payload_or_error<std::int64_t>(*this, ObjectKind::Integer);
  if (!p) return std::unexpected(std::move(p.error()));
  return **p;
}
// An Integer is an error here, not widened to float; resolved_length therefore tries as_integer
// first.
std::expected<float, TolerantError> TolerantObject::as_real() const {
  auto p = payload_or_error<float>(*this, ObjectKind::Real);
  if (!p) return std::unexpected(std::move(p.error()));
  return **p;
}
std::expected<bool, TolerantError> TolerantObject::as_boolean() const {
  auto p = payload_or_error<bool>(*this, ObjectKind::Boolean);
  if (!p) return std::unexpected(std::move(p.error()));
  return **p;
}
// Decryption replaces these bytes in place, so a view taken before it must not be used afterwards.
std::expected<ByteView, TolerantError> TolerantObject::as_string_bytes() const {
  auto p = payload_or_error<TolerantString>(*this, ObjectKind::String);
  if (!p) return std::unexpected(std::move(p.error()));
  return ByteView((*p)->bytes);
}
std::expected<const TolerantStream*, TolerantError> TolerantObject::as_stream() const {
  return payload_or_error<TolerantStream>(*this, ObjectKind::Stream);
}
std::expected<TolerantStream*, TolerantError> TolerantObject::as_stream_mut() {
  return payload_or_error<TolerantStream>(*this, ObjectKind::Stream);
}
std::expected<std::int64_t, TolerantError> TolerantObject::into_integer() && {
  return as_integer();
}

// Recurses through nested containers, so the copy shares no payload with its source.
// fetch_compressed depends on that: its member sits in a shared const table, and the caller
// receives an object it may change.
TolerantObject TolerantObject::clone() const {
  return std::visit(
      [](const auto& payload) -> TolerantObject {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, TolerantArray>) {
          TolerantArray copy;
          copy.reserve(payload.size());
          for (const TolerantObject& item : payload) copy.push_back(item.clone());
          return Value(std::move(copy));
        } else if constexpr (std::is_same_v<T, TolerantDictionary> || std::is_same_v<T, TolerantStream>) {
          return Value(payload.clone());
        } else {
          // A reference copies only its id, never the target, so objects that refer to each other
          // cannot make the recursion endless.
          return Value(payload);
        }
      },
      value_);
}

TolerantStream TolerantStream::create(TolerantDictionary dictionary, Bytes content) {
  // The content comes from memory, so there is no file position to record; set_content then
  // overwrites whatever Length the given dictionary had.
  TolerantStream stream{std::move(dictionary), {}, std::nullopt, true};
  stream.set_content(std::move(content));
  return stream;
}

// Length becomes a direct integer even where it was a reference: 20 new bytes give Length 20.
// Filter entries stay as they are, so the bytes must still be in the encoding those name.
void TolerantStream::set_content(Bytes new_content) {
  content = std::move(new_content);
  dictionary.set("Length", TolerantObject::integer(static_cast<std::int64_t>(content.size())));
}

// Copies the fields directly instead of calling set_content, so a stream whose Length is still
// unresolved keeps that entry and its data_position in the copy.
TolerantStream TolerantStream::clone() const {
  return TolerantStream{dictionary.clone(), content, data_position, allows_compression};
}

}  // namespace quirelet::pdf_reader
