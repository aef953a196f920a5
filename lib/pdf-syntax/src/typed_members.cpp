// The typed members of SyntaxContext, SyntaxDict and SyntaxArrayIter: each names the reader of
// its type and hands it to the one algorithm of typed_access.hpp.
#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/typed_access.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Readers by type. Each reads one value at the position with the given context.
constexpr auto kObject = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_object(c); };
// The dictionary is read with the caller's context because later lookups follow references in its
// values through SyntaxDict::context().
constexpr auto kDict = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_dict(c); };
// The context is unused here but stays in the signature, because a slot hands over a reader and a
// context whatever the type.
constexpr auto kName = [](SyntaxReader& r, const SyntaxContext&) { return r.read_name(); };
constexpr auto kRect = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_rect(c); };
constexpr auto kArray = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_array(c); };
// Reading a stream can start another resolve, since an indirect /Length goes through resolve_u32
// with the dictionary's context. If /Length names the stream's own object, that id is already in
// resolving_ids, so the length comes back empty and the data is found by searching for its end
// keyword.
constexpr auto kStream = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_stream(c); };
// Strings need the context for its current object id, which selects the key in an encrypted
// document.
constexpr auto kString = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_string(c); };
constexpr auto kU8Triple = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_u8_triple(c); };
constexpr auto kU32Pair = [](SyntaxReader& r, const SyntaxContext& c) { return r.read_u32_pair(c); };
constexpr auto kBool = [](SyntaxReader& r, const SyntaxContext&) { return r.read_bool(); };
constexpr auto kF32 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_f32(); };
constexpr auto kF64 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_f64(); };
constexpr auto kU8 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_u8(); };
constexpr auto kU16 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_u16(); };
constexpr auto kU32 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_u32(); };
constexpr auto kUsize = [](SyntaxReader& r, const SyntaxContext&) { return r.read_usize(); };
constexpr auto kI32 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_i32(); };
constexpr auto kI64 = [](SyntaxReader& r, const SyntaxContext&) { return r.read_i64(); };
constexpr auto kNumber = [](SyntaxReader& r, const SyntaxContext&) { return r.read_number(); };

}  // namespace

// Looks the id up in the cross-reference map and reads the value there; a context without a map,
// or an id the map lacks, gives nothing. A wrong map entry costs one repair and one retry: if 7 0
// is mapped to offset 900 but the header there says 8 0, the value read is cleared, the map is
// rebuilt by a scan and 7 0 is looked up again.
std::optional<SyntaxObject> SyntaxContext::resolve_object(SyntaxObjectId id) const {
  return resolve_as(*this, id, kObject);
}
// Nothing is also the answer when the object exists but is of another type. An intact array at the
// offset proves the map right, so asking for a dictionary there fails without a repair.
std::optional<SyntaxDict> SyntaxContext::resolve_dict(SyntaxObjectId id) const {
  return resolve_as(*this, id, kDict);
}
std::optional<SyntaxName> SyntaxContext::resolve_name(SyntaxObjectId id) const {
  return resolve_as(*this, id, kName);
}
std::optional<SyntaxRect> SyntaxContext::resolve_rect(SyntaxObjectId id) const {
  return resolve_as(*this, id, kRect);
}
std::optional<SyntaxArray> SyntaxContext::resolve_array(SyntaxObjectId id) const {
  return resolve_as(*this, id, kArray);
}
// Also used to fetch the container when a resolve leads into an object stream. The caller first
// checks that the container's own entry lies in the file, so a container is not looked for inside
// another container.
std::optional<SyntaxStream> SyntaxContext::resolve_stream(SyntaxObjectId id) const {
  return resolve_as(*this, id, kStream);
}
std::optional<SyntaxString> SyntaxContext::resolve_string(SyntaxObjectId id) const {
  return resolve_as(*this, id, kString);
}
std::optional<std::array<std::uint8_t, 3>> SyntaxContext::resolve_u8_triple(SyntaxObjectId id) const {
  return resolve_as(*this, id, kU8Triple);
}
std::optional<std::array<std::uint32_t, 2>> SyntaxContext::resolve_u32_pair(SyntaxObjectId id) const {
  return resolve_as(*this, id, kU32Pair);
}
std::optional<bool> SyntaxContext::resolve_bool(SyntaxObjectId id) const {
  return resolve_as(*this, id, kBool);
}
std::optional<float> SyntaxContext::resolve_f32(SyntaxObjectId id) const {
  return resolve_as(*this, id, kF32);
}
std::optional<double> SyntaxContext::resolve_f64(SyntaxObjectId id) const {
  return resolve_as(*this, id, kF64);
}
std::optional<std::uint8_t> SyntaxContext::resolve_u8(SyntaxObjectId id) const {
  return resolve_as(*this, id, kU8);
}
std::optional<std::uint16_t> SyntaxContext::resolve_u16(SyntaxObjectId id) const {
  return resolve_as(*this, id, kU16);
}
std::optional<std::uint32_t> SyntaxContext::resolve_u32(SyntaxObjectId id) const {
  return resolve_as(*this, id, kU32);
}
std::optional<std::size_t> SyntaxContext::resolve_usize(SyntaxObjectId id) const {
  return resolve_as(*this, id, kUsize);
}
std::optional<std::int32_t> SyntaxContext::resolve_i32(SyntaxObjectId id) const {
  return resolve_as(*this, id, kI32);
}
std::optional<std::int64_t> SyntaxContext::resolve_i64(SyntaxObjectId id) const {
  return resolve_as(*this, id, kI64);
}
std::optional<SyntaxNumber> SyntaxContext::resolve_number(SyntaxObjectId id) const {
  return resolve_as(*this, id, kNumber);
}

// Tells only that the key is present; the value is neither read nor resolved. A true result
// therefore does not promise that a typed getter will succeed, but it does tell a missing key from
// a value of the wrong type, which the getters report alike.
bool SyntaxDict::contains_key(std::string_view key) const {
  return !is_empty() && lookup_offset(base::byte_view(key)).has_value();
}
// Gives the reference itself without following it. For /Root 5 0 R the result is the id 5 0; for a
// /Root written as a direct dictionary it is empty, and the repair scan then reads the value in
// place.
std::optional<SyntaxObjectId> SyntaxDict::get_ref(std::string_view key) const {
  std::optional<SyntaxReader> reader = is_empty() ? std::nullopt : value_reader(base::byte_view(key));
  if (!reader) return std::nullopt;
  return reader->read_reference();
}
// The key is a name object rather than text, so its bytes are passed on as they are.
std::optional<SyntaxObject> SyntaxDict::get_object(const SyntaxName& key) const {
  return get_as(*this, key.bytes(), kObject);
}
// A direct value is read in place with this dictionary's context, while a reference is followed
// first, so callers need not know which form the file uses.
std::optional<SyntaxDict> SyntaxDict::get_dict(std::string_view key) const {
  return get_as(*this, key, kDict);
}
std::optional<SyntaxName> SyntaxDict::get_name(std::string_view key) const {
  return get_as(*this, key, kName);
}
std::optional<SyntaxRect> SyntaxDict::get_rect(std::string_view key) const {
  return get_as(*this, key, kRect);
}
std::optional<SyntaxArray> SyntaxDict::get_array(std::string_view key) const {
  return get_as(*this, key, kArray);
}
// PDF requires streams to be indirect objects, so the value is normally a reference and the work
// is done by a resolve.
std::optional<SyntaxStream> SyntaxDict::get_stream(std::string_view key) const {
  return get_as(*this, key, kStream);
}
std::optional<SyntaxString> SyntaxDict::get_string(std::string_view key) const {
  return get_as(*this, key, kString);
}
// Test the optional and the value separately: a stored false is still a present result, so a bare
// condition on the return value is true for it.
std::optional<bool> SyntaxDict::get_bool(std::string_view key) const {
  return get_as(*this, key, kBool);
}
std::optional<std::uint8_t> SyntaxDict::get_u8(std::string_view key) const {
  return get_as(*this, key, kU8);
}
std::optional<std::size_t> SyntaxDict::get_usize(std::string_view key) const {
  return get_as(*this, key, kUsize);
}
std::optional<std::int32_t> SyntaxDict::get_i32(std::string_view key) const {
  return get_as(*this, key, kI32);
}
std::optional<std::uint32_t> SyntaxDict::get_u32(std::string_view key) const {
  return get_as(*this, key, kU32);
}
std::optional<std::uint16_t> SyntaxDict::get_u16(std::string_view key) const {
  return get_as(*this, key, kU16);
}
std::optional<std::int64_t> SyntaxDict::get_i64(std::string_view key) const {
  return get_as(*this, key, kI64);
}
std::optional<float> SyntaxDict::get_f32(std::string_view key) const {
  return get_as(*this, key, kF32);
}

// Nothing means either the end of the array or an element that could not be read. After a failed
// direct value the iterator goes back to where that element starts, so another type can be tried:
// in [/A 7], next_i32 fails and next_name then reads /A. After a reference that fails to resolve
// it stays behind the reference: in [5 0 R 7], a failed next_dict is followed by 7.
std::optional<SyntaxObject> SyntaxArrayIter::next_object() {
  return next_as(*this, kObject);
}
std::optional<SyntaxDict> SyntaxArrayIter::next_dict() {
  return next_as(*this, kDict);
}
std::optional<SyntaxName> SyntaxArrayIter::next_name() {
  return next_as(*this, kName);
}
std::optional<SyntaxArray> SyntaxArrayIter::next_array() {
  return next_as(*this, kArray);
}
std::optional<SyntaxStream> SyntaxArrayIter::next_stream() {
  return next_as(*this, kStream);
}
std::optional<SyntaxString> SyntaxArrayIter::next_string() {
  return next_as(*this, kString);
}
std::optional<bool> SyntaxArrayIter::next_bool() {
  return next_as(*this, kBool);
}
// A reference is tried before a number, or 12 0 R would be read as the integers 12 and 0. In [12 0
// 7] the attempt fails, the position is put back and 12 is returned.
std::optional<std::int32_t> SyntaxArrayIter::next_i32() {
  return next_as(*this, kI32);
}
std::optional<std::uint32_t> SyntaxArrayIter::next_u32() {
  return next_as(*this, kU32);
}
std::optional<std::size_t> SyntaxArrayIter::next_usize() {
  return next_as(*this, kUsize);
}
std::optional<std::int64_t> SyntaxArrayIter::next_i64() {
  return next_as(*this, kI64);
}
std::optional<double> SyntaxArrayIter::next_f64() {
  return next_as(*this, kF64);
}

}  // namespace quirelet::pdf_syntax
