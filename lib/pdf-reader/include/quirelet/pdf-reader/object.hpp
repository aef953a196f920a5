#pragma once
// The tolerant reader's values: plain trees that own their payload outright. Nothing is
// shared between values, so copies are explicit (`clone()`) and values are otherwise moved.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/pdf-reader/error.hpp"
#include "quirelet/pdf-reader/object_id.hpp"

namespace quirelet::pdf_reader {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

enum class StringFormat : std::uint8_t { Literal, Hexadecimal };

// The ten kinds, in the order that fixes their index.
enum class ObjectKind : std::uint8_t {
  Null,
  Boolean,
  Integer,
  Real,
  Name,
  String,
  Array,
  Dictionary,
  Stream,
  Reference
};

// The fixed kind name used in every type message ("Null", "Dictionary", ...).
[[nodiscard]] std::string_view kind_name(ObjectKind kind) noexcept;

class TolerantObject;
struct TolerantDocument;

// Insertion-ordered map from key bytes to values, with hashed lookup once it has more than a
// few entries. Each dictionary takes its own pair of hash keys when it is created; nothing
// observable depends on them.
class TolerantDictionary {
 public:
  struct Entry;  // {Bytes key; TolerantObject value;}, complete below

  TolerantDictionary();
  ~TolerantDictionary();
  TolerantDictionary(TolerantDictionary&&) noexcept;
  TolerantDictionary& operator=(TolerantDictionary&&) noexcept;
  TolerantDictionary(const TolerantDictionary&) = delete;
  TolerantDictionary& operator=(const TolerantDictionary&) = delete;

  // Deep copy keeping the entry order and the hash keys of this dictionary.
  [[nodiscard]] TolerantDictionary clone() const;

  [[nodiscard]] std::size_t size() const noexcept;
  // Room for `count` entries, for a caller that knows how many it will set.
  void reserve(std::size_t count);
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  [[nodiscard]] std::span<const Entry> entries() const noexcept;
  // For changing values in place; keys must not be changed through it (the index hashes them).
  [[nodiscard]] std::span<Entry> entries() noexcept;

  // The value under `key` (never dereferenced), or DictKey carrying the key as lossy UTF-8.
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get(ByteView key) const;
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get(std::string_view key) const;
  [[nodiscard]] std::expected<TolerantObject*, TolerantError> get_mut(ByteView key);
  [[nodiscard]] std::expected<TolerantObject*, TolerantError> get_mut(std::string_view key);
  // Replaces the value of an existing key where it stands, or appends a new entry; returns
  // the replaced value.
  std::optional<TolerantObject> set(Bytes key, TolerantObject value);
  std::optional<TolerantObject> set(std::string_view key, TolerantObject value);
  // Takes the entry out and moves the last entry into its place; none when absent.
  std::optional<TolerantObject> remove(ByteView key);
  std::optional<TolerantObject> remove(std::string_view key);
  // Position in iteration order, or none: a cheap presence test.
  [[nodiscard]] std::optional<std::size_t> index_of(ByteView key) const noexcept;
  [[nodiscard]] std::optional<std::size_t> index_of(std::string_view key) const noexcept;
  [[nodiscard]] bool has(std::string_view key) const noexcept { return index_of(key).has_value(); }

  // get(key), then the document's dereference of the value; the errors of both steps.
  [[nodiscard]] std::expected<const TolerantObject*, TolerantError> get_deref(std::string_view key,
                                                                              const TolerantDocument& document) const;

  // The Type name's bytes; "Linearized" when Type is unusable and a Linearized key exists;
  // otherwise DictKey "Linearized". Type is not dereferenced.
  [[nodiscard]] std::expected<ByteView, TolerantError> type_name() const;
  // True when Type (not dereferenced) is a Name equal to `type`.
  [[nodiscard]] bool has_type(std::string_view type) const noexcept;

 private:
  [[nodiscard]] std::uint64_t hash(ByteView key) const noexcept;
  void rebuild_index();
  void index_insert(std::uint32_t entry);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry index + 1, 0 when free; empty while searched in order
  std::uint64_t k0_ = 0;
  std::uint64_t k1_ = 0;
};

struct TolerantName {
  Bytes bytes;
};
struct TolerantString {
  Bytes bytes;
  StringFormat format = StringFormat::Literal;
};
using TolerantArray = std::vector<TolerantObject>;

struct TolerantStream {
  TolerantDictionary dictionary;
  Bytes content;
  // Offset of the first data byte, only for a stream whose content the parser deferred.
  std::optional<std::size_t> data_position;
  bool allows_compression = true;

  // A stream whose dictionary's Length is set to the content length (replacing any earlier
  // one), with no data position and compression allowed.
  [[nodiscard]] static TolerantStream create(TolerantDictionary dictionary, Bytes content);
  // Replaces the content and sets Length to its new length.
  void set_content(Bytes new_content);
  [[nodiscard]] TolerantStream clone() const;

  // Decoding through the Filter chain, defined with the filters (stream_filters.hpp).
  // The filter names in the order they apply, borrowed from the dictionary. A missing Filter is
  // the DictKey error; anything but a name or an array of names is ObjectType.
  [[nodiscard]] std::expected<std::vector<ByteView>, TolerantError> filters() const;
  // A decoded copy; when the filter list cannot be read or is empty, a copy of the raw content.
  [[nodiscard]] std::expected<Bytes, TolerantError> decompressed_content() const;
  [[nodiscard]] std::expected<Bytes, TolerantError> decompressed_content_limited(std::size_t limit) const;
  // Decodes in place: on success DecodeParms and Filter go, the content is replaced and Length
  // updated; on failure the stream is unchanged.
  [[nodiscard]] std::expected<void, TolerantError> decompress();
  [[nodiscard]] std::expected<void, TolerantError> decompress_limited(std::size_t limit);
};

class TolerantObject {
 public:
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  using Value = std::variant<Null, bool, std::int64_t, float, TolerantName, TolerantString, TolerantArray,
                             TolerantDictionary, TolerantStream, ObjectId>;

  TolerantObject() = default;
  TolerantObject(Value value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  TolerantObject(TolerantObject&&) noexcept = default;
  TolerantObject& operator=(TolerantObject&&) noexcept = default;
  TolerantObject(const TolerantObject&) = delete;
  TolerantObject& operator=(const TolerantObject&) = delete;

  [[nodiscard]] static TolerantObject null() { return TolerantObject(); }
  [[nodiscard]] static TolerantObject boolean(bool v) { return Value(v); }
  [[nodiscard]] static TolerantObject integer(std::int64_t v) { return Value(v); }
  [[nodiscard]] static TolerantObject real(float v) { return Value(v); }
  [[nodiscard]] static TolerantObject name(std::string_view text);
  [[nodiscard]] static TolerantObject name(Bytes bytes) { return Value(TolerantName{std::move(bytes)}); }
  [[nodiscard]] static TolerantObject string(Bytes bytes, StringFormat format = StringFormat::Literal) {
    return Value(TolerantString{std::move(bytes), format});
  }
  [[nodiscard]] static TolerantObject array(TolerantArray items) { return Value(std::move(items)); }
  [[nodiscard]] static TolerantObject dictionary(TolerantDictionary d) { return Value(std::move(d)); }
  [[nodiscard]] static TolerantObject stream(TolerantStream s) { return Value(std::move(s)); }
  [[nodiscard]] static TolerantObject reference(ObjectId id) { return Value(id); }

  [[nodiscard]] ObjectKind kind() const noexcept { return static_cast<ObjectKind>(value_.index()); }
  // "Null", "Boolean", ... "Reference".
  [[nodiscard]] std::string_view type_name() const noexcept { return kind_name(kind()); }
  [[nodiscard]] const Value& value() const noexcept { return value_; }
  [[nodiscard]] Value& value() noexcept { return value_; }
  [[nodiscard]] bool is(ObjectKind k) const noexcept { return kind() == k; }

  // Typed access: the payload, or ObjectType {expected: the kind asked for, found: this
  // kind}. References are never followed; a Stream is never taken for a Dictionary.
  [[nodiscard]] std::expected<ObjectId, TolerantError> as_reference() const;
  [[nodiscard]] std::expected<const TolerantDictionary*, TolerantError> as_dictionary() const;
  [[nodiscard]] std::expected<TolerantDictionary*, TolerantError> as_dictionary_mut();
  [[nodiscard]] std::expected<ByteView, TolerantError> as_name() const;
  [[nodiscard]] std::expected<const TolerantArray*, TolerantError> as_array() const;
  [[nodiscard]] std::expected<TolerantArray*, TolerantError> as_array_mut();
  [[nodiscard]] std::expected<std::int64_t, TolerantError> as_integer() const;
  [[nodiscard]] std::expected<float, TolerantError> as_real() const;
  [[nodiscard]] std::expected<bool, TolerantError> as_boolean() const;
  [[nodiscard]] std::expected<ByteView, TolerantError> as_string_bytes() const;
  [[nodiscard]] std::expected<const TolerantStream*, TolerantError> as_stream() const;
  [[nodiscard]] std::expected<TolerantStream*, TolerantError> as_stream_mut();
  // The Integer's value, consuming the object; ObjectType otherwise.
  [[nodiscard]] std::expected<std::int64_t, TolerantError> into_integer() &&;

  // Deep copy; a Real stays the same single-precision number.
  [[nodiscard]] TolerantObject clone() const;

 private:
  Value value_;
};

struct TolerantDictionary::Entry {
  Bytes key;
  TolerantObject value;
};

}  // namespace quirelet::pdf_reader
