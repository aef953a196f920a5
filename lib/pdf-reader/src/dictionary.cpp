/*
 * Keeps dictionary entries in a plain vector and finds them through a separate open-addressing
 * hash index. Each slot holds an entry's position plus one, and 0 means empty. Up to one entry
 * there is no index and the key is compared directly; from two entries on, set and remove must
 * leave the index matching the vector, since lookups rely on it alone. The hash is keyed per
 * dictionary, so slots make sense only together with the keys they were built with.
 */
#include <algorithm>
#include <cstring>
#include <random>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/object.hpp"

namespace quirelet::pdf_reader {
namespace {

ByteView view_of(std::string_view text) noexcept {
  return base::byte_view(text);
}

bool same_bytes(ByteView a, ByteView b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// An empty dictionary answers at once and a one-entry dictionary compares the key directly;
// every larger one is hashed.
constexpr std::size_t kLinearSearchEntries = 1;

// Fresh hash keys for each new dictionary: one random pair per thread, the first key stepped
// for each dictionary, so keys differ between maps without a system call per map.
std::pair<std::uint64_t, std::uint64_t> next_hash_keys() {
  // Drawn once per thread, when it creates its first dictionary. The standard lets random_device
  // throw, so that construction can fail.
  thread_local std::pair<std::uint64_t, std::uint64_t> keys = [] {
    std::random_device device;
    const auto draw = [&] { return (static_cast<std::uint64_t>(device()) << 32) ^ device(); };
    return std::pair{draw(), draw()};
  }();
  keys.first += 1;
  return keys;
}

}  // namespace

TolerantDictionary::TolerantDictionary() {
  const auto [k0, k1] = next_hash_keys();
  k0_ = k0;
  k1_ = k1;
}
TolerantDictionary::~TolerantDictionary() = default;
TolerantDictionary::TolerantDictionary(TolerantDictionary&&) noexcept = default;
TolerantDictionary& TolerantDictionary::operator=(TolerantDictionary&&) noexcept = default;

TolerantDictionary TolerantDictionary::clone() const {
  TolerantDictionary copy;
  // The copied slots were placed by hashing with these keys. With the fresh ones from the
  // constructor, lookups in the copy would start at the wrong slots.
  copy.k0_ = k0_;
  copy.k1_ = k1_;
  copy.entries_.reserve(entries_.size());
  for (const Entry& e : entries_) copy.entries_.push_back(Entry{e.key, e.value.clone()});
  copy.slots_ = slots_;
  return copy;
}

std::size_t TolerantDictionary::size() const noexcept {
  return entries_.size();
}
void TolerantDictionary::reserve(std::size_t count) {
  entries_.reserve(count);
}
std::span<const TolerantDictionary::Entry> TolerantDictionary::entries() const noexcept {
  return entries_;
}
// Only values may be changed through this span. A changed key would not be rehashed, and lookups
// would miss it.
std::span<TolerantDictionary::Entry> TolerantDictionary::entries() noexcept {
  return entries_;
}

std::uint64_t TolerantDictionary::hash(ByteView key) const noexcept {
  // The length goes in first so that keys which are prefixes of one another never collide
  // by construction.
  std::uint8_t buffer[64];
  const std::uint64_t length = key.size();
  // Keys of up to 56 bytes fit behind the 8-byte length on the stack. For longer ones the length
  // is mixed into the hash key instead, which avoids an allocation.
  if (key.size() + 8 <= sizeof buffer) {
    std::memcpy(buffer, &length, 8);
    if (!key.empty()) std::memcpy(buffer + 8, key.data(), key.size());
    return crypt::siphash13(k0_, k1_, {buffer, key.size() + 8});
  }
  return crypt::siphash13(k0_ ^ length, k1_, key);
}

// Linear probing: a taken slot passes the entry on to the next, wrapping through the mask. This
// needs a power-of-two table with a free slot, and a key not indexed yet.
void TolerantDictionary::index_insert(std::uint32_t entry) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash(entries_[entry].key) & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = entry + 1;
}

void TolerantDictionary::rebuild_index() {
  slots_.clear();
  if (entries_.size() <= kLinearSearchEntries) return;
  // The capacity is the smallest power of two, from 4, that is at least twice the entry count: 2
  // entries get 4 slots, 3 get 8. Half the slots stay empty, so every probe ends.
  std::size_t capacity = 4;
  while (capacity < entries_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  for (std::uint32_t i = 0; i < entries_.size(); ++i) index_insert(i);
}

std::optional<std::size_t> TolerantDictionary::index_of(ByteView key) const noexcept {
  if (entries_.size() <= kLinearSearchEntries) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (same_bytes(entries_[i].key, key)) return i;
    }
    return std::nullopt;
  }
  const std::size_t mask = slots_.size() - 1;
  // An empty slot proves the key absent, because insertion would have used it.
  for (std::size_t slot = hash(key) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t entry = slots_[slot] - 1;
    if (same_bytes(entries_[entry].key, key)) return entry;
  }
  return std::nullopt;
}

std::optional<std::size_t> TolerantDictionary::index_of(std::string_view key) const noexcept {
  return index_of(view_of(key));
}

std::expected<const TolerantObject*, TolerantError> TolerantDictionary::get(ByteView key) const {
  // The pointer leads into the entry vector, so adding or removing entries can invalidate it.
  if (const auto i = index_of(key)) return &entries_[*i].value;
  return std::unexpected(TolerantError(errors::DictKey{base::utf8_lossy(key)}));
}
std::expected<const TolerantObject*, TolerantError> TolerantDictionary::get(std::string_view key) const {
  return get(view_of(key));
}
std::expected<TolerantObject*, TolerantError> TolerantDictionary::get_mut(ByteView key) {
  if (const auto i = index_of(key)) return &entries_[*i].value;
  return std::unexpected(TolerantError(errors::DictKey{base::utf8_lossy(key)}));
}
std::expected<TolerantObject*, TolerantError> TolerantDictionary::get_mut(std::string_view key) {
  return get_mut(view_of(key));
}

std::optional<TolerantObject> TolerantDictionary::set(Bytes key, TolerantObject value) {
  // An existing key keeps its position and the caller receives the old value.
  if (const auto i = index_of(key)) return std::exchange(entries_[*i].value, std::move(value));
  entries_.push_back(Entry{std::move(key), std::move(value)});
  if (entries_.size() <= kLinearSearchEntries) return std::nullopt;
  // Also true when the second entry arrives, as no slots exist yet. This builds the first index.
  if (slots_.size() < entries_.size() * 2) {
    rebuild_index();
  } else {
    index_insert(static_cast<std::uint32_t>(entries_.size() - 1));
  }
  return std::nullopt;
}
std::optional<TolerantObject> TolerantDictionary::set(std::string_view key, TolerantObject value) {
  return set(Bytes(key.begin(), key.end()), std::move(value));
}

std::optional<TolerantObject> TolerantDictionary::remove(ByteView key) {
  const auto i = index_of(key);
  if (!i) return std::nullopt;
  TolerantObject value = std::move(entries_[*i].value);
  // The last entry fills the gap, so removal does not preserve the order of entries.
  if (*i + 1 != entries_.size()) entries_[*i] = std::move(entries_.back());
  entries_.pop_back();
  // The moved entry has a new position, and merely emptying a slot would cut probe chains running
  // through it. Hence the full rebuild, whose cost grows with the dictionary on each removal.
  rebuild_index();
  return value;
}
std::optional<TolerantObject> TolerantDictionary::remove(std::string_view key) {
  return remove(view_of(key));
}

std::expected<ByteView, TolerantError> TolerantDictionary::type_name() const {
  // A Type that is not a name is treated like a missing one. If Linearized is absent too, the
  // error names Linearized, not Type.
  if (const auto type = get("Type")) {
    if (const auto name = (*type)->as_name()) return *name;
  }
  const auto linearized = get("Linearized");
  if (!linearized) return std::unexpected(linearized.error());
  return view_of("Linearized");
}

bool TolerantDictionary::has_type(std::string_view type) const noexcept {
  // Uses index_of rather than get, so a missing key costs no error object. Unlike type_name, it
  // does not consider Linearized.
  const auto i = index_of("Type");
  if (!i) return false;
  const auto* name = std::get_if<TolerantName>(&entries_[*i].value.value());
  return name != nullptr && same_bytes(name->bytes, view_of(type));
}

}  // namespace quirelet::pdf_reader
