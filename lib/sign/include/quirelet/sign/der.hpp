#pragma once
// ASN.1 reading and writing. The reader is narrow on purpose: one-byte tags, definite lengths
// of at most four octets and, only when asked, the two BER forms signatures and PKCS #12 files
// use (indefinite lengths, segmented OCTET STRINGs). Elements are views into the caller's
// buffer. The writer returns complete owned DER encodings that callers concatenate bottom-up.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/sign/error.hpp"

namespace quirelet::sign {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

template <typename T>
using Result = std::expected<T, SignError>;

// A UTC calendar time as the text of a DER time says it; no field is range-checked.
struct UtcDateTime {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;

  // Field by field from year to second.
  friend auto operator<=>(const UtcDateTime&, const UtcDateTime&) = default;

  // "YYYY.MM.DD hh:mm:ss UTC".
  [[nodiscard]] std::string to_text() const;

  // Seconds since 1970 as a UTC date and time: proleptic Gregorian calendar, days of 86,400
  // seconds.
  [[nodiscard]] static UtcDateTime from_unix_seconds(std::int64_t seconds);
};

// Byte strings of a DER element's content owned or viewed: joined OCTET STRING segments need
// their own buffer, the primitive form is a view.
class OctetBytes {
 public:
  explicit OctetBytes(ByteView view) : value_(view) {}
  explicit OctetBytes(Bytes owned) : value_(std::move(owned)) {}
  [[nodiscard]] ByteView view() const noexcept {
    if (const auto* owned = std::get_if<Bytes>(&value_)) return *owned;
    return std::get<ByteView>(value_);
  }
  [[nodiscard]] Bytes to_vector() const {
    const ByteView v = view();
    return {v.begin(), v.end()};
  }

 private:
  std::variant<ByteView, Bytes> value_;
};

struct DerElement;
// One step of a walk: the element and the bytes after it.
using ReadStep = std::pair<DerElement, ByteView>;

struct DerElement {
  ByteView content;
  ByteView encoding;
  std::uint8_t tag = 0;
  bool ber = false;

  [[nodiscard]] Result<std::vector<DerElement>> children() const;
  [[nodiscard]] Result<DerElement> expect_tag(std::uint8_t expected, std::string_view what) const;
  [[nodiscard]] Result<std::string> oid_text() const;
  [[nodiscard]] Result<std::uint64_t> small_uint() const;
  [[nodiscard]] Result<ByteView> bit_string_bytes() const;
  [[nodiscard]] Result<OctetBytes> octet_string_bytes(std::string_view what, unsigned depth = 0) const;
  // Text of a character-string element; none for kinds that are not decoded.
  [[nodiscard]] std::optional<std::string> text_value() const;
  [[nodiscard]] Result<UtcDateTime> time() const;
  [[nodiscard]] Result<UtcDateTime> explicit_time() const;
};

[[nodiscard]] Result<ReadStep> read_element(ByteView input, bool ber, unsigned depth = 0);
[[nodiscard]] Result<DerElement> read_single_element(ByteView input, bool ber);
// The dotted texts of the elements that are OBJECT IDENTIFIERs; the others are left out.
[[nodiscard]] std::vector<std::string> oid_texts(std::span<const DerElement> elements);
[[nodiscard]] std::vector<Bytes> element_encodings(std::span<const DerElement> elements);

// Writer. None of these fails.
[[nodiscard]] Bytes der_element(std::uint8_t tag, ByteView content);
[[nodiscard]] Bytes der_sequence(std::span<const Bytes> items);
[[nodiscard]] Bytes der_set_of(std::span<const Bytes> items);
[[nodiscard]] Bytes der_null();
[[nodiscard]] Bytes encode_bit_string(ByteView bytes);
[[nodiscard]] Bytes der_unsigned_integer(ByteView magnitude);
// Only for the OID constants of the code: a malformed constant is a program defect and aborts.
[[nodiscard]] Bytes der_oid(std::string_view dotted);
[[nodiscard]] Bytes der_algorithm_identifier(std::string_view oid, std::optional<ByteView> parameters);
[[nodiscard]] Bytes concat_bytes(std::span<const ByteView> parts);
void push_base128(Bytes& buffer, std::uint64_t value);

// Convenience forms of the writer for brace lists of finished encodings.
[[nodiscard]] inline Bytes der_sequence(std::initializer_list<Bytes> items) {
  return der_sequence(std::span<const Bytes>(items.begin(), items.size()));
}
[[nodiscard]] inline Bytes der_set_of(std::initializer_list<Bytes> items) {
  return der_set_of(std::span<const Bytes>(items.begin(), items.size()));
}
[[nodiscard]] inline Bytes concat_bytes(std::initializer_list<ByteView> parts) {
  return concat_bytes(std::span<const ByteView>(parts.begin(), parts.size()));
}

}  // namespace quirelet::sign
