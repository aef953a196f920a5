/*
 * Defines the identity of an indirect object and the one error type that the object layer returns
 * through `std::expected`. `CosError` is a plain record whose kind tells which payload counts; the
 * static functions build it with the unused payload left empty or zero.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quirelet::cos {

struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;

  // "12 0 R"
  [[nodiscard]] std::string to_string() const;
  // Orders by number first and generation second, so 3 9 comes before 4 0; the defaulted form also
  // supplies `==`, which a hash map needs beside `ObjectIdHash`.
  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

struct ObjectIdHash {
  [[nodiscard]] std::size_t operator()(ObjectId id) const noexcept {
    // Number and generation share one 64-bit key without overlapping: 12 with generation 1 gives
    // 12 * 65536 + 1 = 786433. Widening before the shift matters, since a 32-bit shift would drop
    // the top bits of numbers from 65536 up.
    return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
  }
};

enum class CosErrorKind : std::uint8_t {
  NotPdf,
  Syntax,
  MissingObject,
  NotDictionary,
  StreamDecode,
  PasswordRequired,
  WrongPassword,
  UnsupportedSecurity,
  LockPoisoned,
  ReadOnly,
  UnusablePassword,
};

// The object layer's failure. Only the payload of its kind is meaningful: `text` for Syntax
// (the message), StreamDecode, UnsupportedSecurity and UnusablePassword; `offset` for Syntax; `id` for
// NotDictionary and, by its number, MissingObject.
struct CosError {
  CosErrorKind kind = CosErrorKind::NotPdf;
  std::string text;
  std::uint64_t offset = 0;
  ObjectId id;

  // The braces fill the members by position, so their order must stay kind, text, offset, id.
  [[nodiscard]] static CosError not_pdf() { return {CosErrorKind::NotPdf, {}, 0, {}}; }
  [[nodiscard]] static CosError syntax(std::string message, std::uint64_t offset) {
    return {CosErrorKind::Syntax, std::move(message), offset, {}};
  }
  [[nodiscard]] static CosError missing_object(std::uint32_t number) {
    // Only the number is known here; generation 0 is a filler.
    return {CosErrorKind::MissingObject, {}, 0, {number, 0}};
  }
  [[nodiscard]] static CosError not_dictionary(ObjectId id) { return {CosErrorKind::NotDictionary, {}, 0, id}; }
  [[nodiscard]] static CosError stream_decode(std::string text) {
    return {CosErrorKind::StreamDecode, std::move(text), 0, {}};
  }
  [[nodiscard]] static CosError password_required() { return {CosErrorKind::PasswordRequired, {}, 0, {}}; }
  [[nodiscard]] static CosError wrong_password() { return {CosErrorKind::WrongPassword, {}, 0, {}}; }
  [[nodiscard]] static CosError unsupported_security(std::string text) {
    return {CosErrorKind::UnsupportedSecurity, std::move(text), 0, {}};
  }
  [[nodiscard]] static CosError lock_poisoned() { return {CosErrorKind::LockPoisoned, {}, 0, {}}; }
  [[nodiscard]] static CosError unusable_password(std::string text) {
    return {CosErrorKind::UnusablePassword, std::move(text), 0, {}};
  }
  [[nodiscard]] static CosError read_only() { return {CosErrorKind::ReadOnly, {}, 0, {}}; }

  // The message every other layer shows or wraps.
  [[nodiscard]] std::string describe() const;

  // Compares the payload as well as the kind, so two Syntax errors at different offsets are
  // unequal.
  friend bool operator==(const CosError&, const CosError&) = default;
};

}  // namespace quirelet::cos
