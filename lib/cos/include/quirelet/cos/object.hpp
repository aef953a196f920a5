#pragma once
// The values in which the whole system holds PDF data.
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/error.hpp"

namespace quirelet::cos {

using base::SharedBytes;
using Bytes = std::vector<std::uint8_t>;

// The bytes of a string object with every escape of its file form resolved. `hex` and `literal`
// only steer how it is written back: without either the writer picks the shorter, safer form.
struct CosString {
  Bytes bytes;
  bool hex = false;
  // Written in literal form (bytes escaped) whatever they hold; a record that promises the
  // literal form, such as an added text box's /Text, sets it.
  bool literal = false;

  // Encodes Unicode text (UTF-8) as a PDF text string: plain ASCII when every character is
  // printable ASCII or TAB, LF, CR; otherwise FE FF and UTF-16BE.
  [[nodiscard]] static CosString from_text(std::string_view text);
  [[nodiscard]] std::string_view view() const noexcept { return base::text_view(bytes); }
  friend bool operator==(const CosString&, const CosString&) = default;
};

// A name without its leading slash, "#" escapes resolved.
struct CosName {
  std::string bytes;
  friend bool operator==(const CosName&, const CosName&) = default;
};

class CosObject;
struct CosDictEntry;

// An ordered list of entries with linear lookup; the first entry with a key decides every
// lookup, and entries are written back in this order.
class CosDictionary {
 public:
  CosDictionary() = default;
  // Defined below CosDictEntry: clang instantiates the vector's members where they are
  // written, and the entry type must be complete by then.
  CosDictionary(const CosDictionary&);
  CosDictionary(CosDictionary&&) noexcept;
  CosDictionary& operator=(const CosDictionary&);
  CosDictionary& operator=(CosDictionary&&) noexcept;
  ~CosDictionary();

  [[nodiscard]] const CosObject* get(std::string_view key) const noexcept;
  [[nodiscard]] CosObject* get_mut(std::string_view key) noexcept;
  // An Integer, or a finite integral Real converted with saturation.
  [[nodiscard]] std::optional<std::int64_t> get_integer(std::string_view key) const noexcept;
  [[nodiscard]] std::optional<std::string_view> get_name(std::string_view key) const noexcept;
  [[nodiscard]] std::optional<ObjectId> get_reference(std::string_view key) const noexcept;
  [[nodiscard]] bool contains(std::string_view key) const noexcept { return get(key) != nullptr; }

  // Replaces the first entry with this key in place, or appends a new entry.
  void set(std::string key, CosObject value);
  // Takes out the first entry with this key; later entries keep their order.
  std::optional<CosObject> remove(std::string_view key);

  [[nodiscard]] CosDictionary clone() const;

  [[nodiscard]] std::size_t size() const noexcept;
  [[nodiscard]] bool empty() const noexcept;
  [[nodiscard]] const std::vector<CosDictEntry>& entries() const noexcept { return entries_; }
  [[nodiscard]] std::vector<CosDictEntry>& entries() noexcept { return entries_; }

  friend bool operator==(const CosDictionary&, const CosDictionary&);

 private:
  std::vector<CosDictEntry> entries_;
};

}  // namespace quirelet::cos

namespace quirelet::filters {
struct FilterSpec;
}

namespace quirelet::cos {

// A stream: its dictionary and the raw (still encoded) bytes data[start, end). Streams read
// from a file point into the shared file buffer; an invalid range reads as empty.
struct CosStream {
  CosDictionary dict;
  SharedBytes data;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  // Takes the bytes over as a buffer of its own, range 0 to their length.
  [[nodiscard]] static CosStream make(CosDictionary dict, Bytes bytes);
  // Compresses `bytes` with Flate and sets /Filter /FlateDecode (removing /DecodeParms).
  [[nodiscard]] static CosStream new_flate(CosDictionary dict, std::span<const std::uint8_t> bytes);
  // The filter chain named by /Filter and /DecodeParms; Crypt steps are left out.
  [[nodiscard]] static std::vector<filters::FilterSpec> filter_specs(const CosDictionary& dict);

  [[nodiscard]] std::span<const std::uint8_t> raw() const noexcept { return data.range(start, end); }
  // Decodes through the filter chain, producing at most min(limit, 1 GiB) bytes. Fails only
  // with StreamDecode (the limit, or a filter that is not decoded here).
  [[nodiscard]] std::expected<Bytes, CosError> decode(std::uint64_t limit) const;

  friend bool operator==(const CosStream& a, const CosStream& b);
};

using CosArray = std::vector<CosObject>;

enum class CosKind : std::uint8_t { Null, Boolean, Integer, Real, String, Name, Array, Dictionary, Stream, Reference };

class CosObject {
 public:
  using Value = std::variant<std::monostate, bool, std::int64_t, double, CosString, CosName, CosArray, CosDictionary,
                             CosStream, ObjectId>;

  CosObject() = default;
  CosObject(std::nullptr_t) {}
  CosObject(bool value) : value_(value) {}
  CosObject(std::int64_t value) : value_(value) {}
  CosObject(int value) : value_(std::int64_t{value}) {}
  CosObject(double value) : value_(value) {}
  CosObject(CosString value) : value_(std::move(value)) {}
  CosObject(CosName value) : value_(std::move(value)) {}
  CosObject(CosArray value) : value_(std::move(value)) {}
  CosObject(CosDictionary value) : value_(std::move(value)) {}
  CosObject(CosStream value) : value_(std::move(value)) {}
  CosObject(ObjectId value) : value_(value) {}

  [[nodiscard]] static CosObject new_name(std::string_view bytes) { return CosObject(CosName{std::string(bytes)}); }
  [[nodiscard]] static CosObject new_string(std::string_view bytes, bool hex = false) {
    return CosObject(CosString{Bytes(bytes.begin(), bytes.end()), hex});
  }

  [[nodiscard]] CosKind kind() const noexcept { return static_cast<CosKind>(value_.index()); }
  [[nodiscard]] bool is_null() const noexcept { return kind() == CosKind::Null; }

  // Typed views: a pointer to the payload when the kind matches, else nullptr.
  [[nodiscard]] const bool* as_bool() const noexcept { return std::get_if<bool>(&value_); }
  [[nodiscard]] const std::int64_t* as_integer() const noexcept { return std::get_if<std::int64_t>(&value_); }
  [[nodiscard]] const double* as_real() const noexcept { return std::get_if<double>(&value_); }
  [[nodiscard]] const CosString* as_string() const noexcept { return std::get_if<CosString>(&value_); }
  [[nodiscard]] const CosName* as_name() const noexcept { return std::get_if<CosName>(&value_); }
  [[nodiscard]] const CosArray* as_array() const noexcept { return std::get_if<CosArray>(&value_); }
  [[nodiscard]] const CosDictionary* as_dictionary() const noexcept { return std::get_if<CosDictionary>(&value_); }
  [[nodiscard]] const CosStream* as_stream() const noexcept { return std::get_if<CosStream>(&value_); }
  [[nodiscard]] const ObjectId* as_reference() const noexcept { return std::get_if<ObjectId>(&value_); }
  [[nodiscard]] CosString* as_string() noexcept { return std::get_if<CosString>(&value_); }
  [[nodiscard]] CosArray* as_array() noexcept { return std::get_if<CosArray>(&value_); }
  [[nodiscard]] CosDictionary* as_dictionary() noexcept { return std::get_if<CosDictionary>(&value_); }
  [[nodiscard]] CosStream* as_stream() noexcept { return std::get_if<CosStream>(&value_); }

  // A number of either kind as a double.
  [[nodiscard]] std::optional<double> as_number() const noexcept;
  // An Integer, or a finite integral Real converted with saturation (the rule of get_integer).
  [[nodiscard]] std::optional<std::int64_t> integer_value() const noexcept;
  // The Name's bytes, or nothing.
  [[nodiscard]] std::optional<std::string_view> name() const noexcept;
  // The dictionary of a Dictionary or of a Stream.
  [[nodiscard]] const CosDictionary* dictionary_of() const noexcept;

  [[nodiscard]] const Value& value() const noexcept { return value_; }
  [[nodiscard]] Value& value() noexcept { return value_; }

  // A deep copy; a stream's data buffer is shared, not copied.
  [[nodiscard]] CosObject clone() const { return *this; }

  // Appends every Reference inside the object, depth first, keys and stream data not looked at.
  void collect_references(std::vector<ObjectId>& out) const;
  void enqueue_references(std::deque<ObjectId>& queue) const;

  friend bool operator==(const CosObject&, const CosObject&) = default;

 private:
  Value value_;
};

struct CosDictEntry {
  std::string key;
  CosObject value;
  friend bool operator==(const CosDictEntry&, const CosDictEntry&) = default;
};

inline bool operator==(const CosDictionary& a, const CosDictionary& b) {
  return a.entries_ == b.entries_;
}
inline std::size_t CosDictionary::size() const noexcept {
  return entries_.size();
}
inline bool CosDictionary::empty() const noexcept {
  return entries_.empty();
}
inline CosDictionary::CosDictionary(const CosDictionary&) = default;
inline CosDictionary::CosDictionary(CosDictionary&&) noexcept = default;
inline CosDictionary& CosDictionary::operator=(const CosDictionary&) = default;
inline CosDictionary& CosDictionary::operator=(CosDictionary&&) noexcept = default;
inline CosDictionary::~CosDictionary() = default;

// A shared, read-only handle to one object, handed out by a document's object cache.
using ObjectRef = std::shared_ptr<const CosObject>;

// Decodes the bytes of a PDF text string to UTF-8 (byte-order marks, UTF-8, PDFDocEncoding);
// never fails: undecodable bytes become U+FFFD.
[[nodiscard]] std::string decode_text_string(std::span<const std::uint8_t> bytes);
[[nodiscard]] inline std::string decode_text_string(const CosString& string) {
  return decode_text_string(string.bytes);
}

// The Unicode character of one PDFDocEncoding byte.
[[nodiscard]] char32_t pdf_doc_encoding_to_unicode(std::uint8_t byte) noexcept;

// Compares two stream ranges: the same block and start compare by their ends, anything else by bytes.
[[nodiscard]] bool shared_bytes_range_eq(const SharedBytes& a, std::uint64_t a_start, std::uint64_t a_end,
                                         const SharedBytes& b, std::uint64_t b_start, std::uint64_t b_end);

}  // namespace quirelet::cos
