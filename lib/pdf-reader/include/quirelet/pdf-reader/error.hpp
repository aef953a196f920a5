#pragma once
// Every fallible operation of the tolerant reader returns a TolerantError. Its messages reach
// users (inspection and attachment extraction show them), so their texts are fixed; the
// debug text goes into the reader's warning log lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/pdf-reader/decompress_error.hpp"
#include "quirelet/pdf-reader/decryption_error.hpp"
#include "quirelet/pdf-reader/object_id.hpp"

namespace quirelet::pdf_reader {

enum class ParseErrorKind : std::uint8_t {
  EndOfInput,
  InvalidContentStream,
  InvalidFileHeader,
  InvalidTrailer,
  InvalidXref
};
enum class XrefErrorKind : std::uint8_t { Start, PrevStart, StreamStart };

enum class CMapParseSubKind : std::uint8_t { Incomplete, Error };
// Either Parse with its sub-kind, or InvalidCodeRange.
struct CMapParseError {
  enum class Kind : std::uint8_t { Parse, InvalidCodeRange };
  Kind kind = Kind::Parse;
  CMapParseSubKind parse = CMapParseSubKind::Error;  // meaningful for Parse only
};

// An I/O failure: a short kind name (such as "InvalidData" or "UnexpectedEof") and a message.
struct IoError {
  std::string_view kind;
  std::string message;
};

// A value that did not fit the integer type it was converted to.
struct TryFromIntError {};

// One payload type per error kind, declared in the kinds' order so that the variant index of
// a TolerantError is its kind number.
namespace errors {
struct Unimplemented {
  std::string_view feature;
};
struct ObjectType {
  std::string_view expected;
  std::string_view found;
};
struct DictType {
  std::string_view expected;
  std::string found;
};
struct AlreadyEncrypted {};
struct CharacterEncoding {};
struct Decompress {
  DecompressError error;
};
struct Parse {
  ParseErrorKind kind;
};
struct Decryption {
  TolerantDecryptionError error;
};
struct DictKey {
  std::string key;
};
struct InvalidInlineImage {
  std::string text;
};
struct InvalidOutline {
  std::string text;
};
struct InvalidStream {
  std::string text;
};
struct InvalidObjectStream {
  std::string text;
};
struct InvalidOffset {
  std::size_t offset;
};
struct IO {
  IoError error;
};
struct NoOutline {};
struct NotEncrypted {};
struct InvalidPassword {};
struct MissingXrefEntry {};
struct ObjectNotFound {
  ObjectId id;
};
struct ReferenceCycle {
  ObjectId id;
};
struct PageNumberNotFound {
  std::uint32_t page;
};
struct NumericCast {
  std::string text;
};
struct ReferenceLimit {};
struct RecursionLimit {};
struct TextStringDecode {};
struct Xref {
  XrefErrorKind kind;
};
struct IndirectObject {
  std::size_t offset;
};
struct ObjectIdMismatch {};
struct Syntax {
  std::string text;
};
struct ToUnicodeCMap {
  CMapParseError error;
};
struct TryFromInt {
  TryFromIntError error;
};
struct UnsupportedSecurityHandler {
  std::vector<std::uint8_t> name;
};
struct InvalidEncodingDifferenceCode {
  std::int64_t code;
};
struct InvalidEncodingDifferenceGlyph {
  std::string name;
};
}  // namespace errors

enum class TolerantErrorKind : std::uint8_t {
  Unimplemented,
  ObjectType,
  DictType,
  AlreadyEncrypted,
  CharacterEncoding,
  Decompress,
  Parse,
  Decryption,
  DictKey,
  InvalidInlineImage,
  InvalidOutline,
  InvalidStream,
  InvalidObjectStream,
  InvalidOffset,
  IO,
  NoOutline,
  NotEncrypted,
  InvalidPassword,
  MissingXrefEntry,
  ObjectNotFound,
  ReferenceCycle,
  PageNumberNotFound,
  NumericCast,
  ReferenceLimit,
  RecursionLimit,
  TextStringDecode,
  Xref,
  IndirectObject,
  ObjectIdMismatch,
  Syntax,
  ToUnicodeCMap,
  TryFromInt,
  UnsupportedSecurityHandler,
  InvalidEncodingDifferenceCode,
  InvalidEncodingDifferenceGlyph,
};

class TolerantError {
 public:
  using Payload =
      std::variant<errors::Unimplemented, errors::ObjectType, errors::DictType, errors::AlreadyEncrypted,
                   errors::CharacterEncoding, errors::Decompress, errors::Parse, errors::Decryption, errors::DictKey,
                   errors::InvalidInlineImage, errors::InvalidOutline, errors::InvalidStream,
                   errors::InvalidObjectStream, errors::InvalidOffset, errors::IO, errors::NoOutline,
                   errors::NotEncrypted, errors::InvalidPassword, errors::MissingXrefEntry, errors::ObjectNotFound,
                   errors::ReferenceCycle, errors::PageNumberNotFound, errors::NumericCast, errors::ReferenceLimit,
                   errors::RecursionLimit, errors::TextStringDecode, errors::Xref, errors::IndirectObject,
                   errors::ObjectIdMismatch, errors::Syntax, errors::ToUnicodeCMap, errors::TryFromInt,
                   errors::UnsupportedSecurityHandler, errors::InvalidEncodingDifferenceCode,
                   errors::InvalidEncodingDifferenceGlyph>;

  // Implicit so that `return std::unexpected(TolerantError(errors::MissingXrefEntry{}))` and
  // `std::unexpected<TolerantError>(errors::DictKey{"Root"})` both read naturally.
  template <typename P>
    requires std::is_constructible_v<Payload, P&&>
  TolerantError(P&& payload) : payload_(std::forward<P>(payload)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] TolerantErrorKind kind() const noexcept { return static_cast<TolerantErrorKind>(payload_.index()); }
  [[nodiscard]] const Payload& payload() const noexcept { return payload_; }
  // The payload of kind P, or null when the error is of another kind.
  template <typename P>
  [[nodiscard]] const P* get_if() const noexcept {
    return std::get_if<P>(&payload_);
  }

  // The user-facing message; appends to `sink` so callers can build longer texts in one buffer.
  void describe(std::string& sink) const;
  [[nodiscard]] std::string describe() const;
  // Kind name and payload, as written into log lines, e.g. `ObjectNotFound((12, 0))`.
  void debug(std::string& sink) const;
  [[nodiscard]] std::string debug() const;

 private:
  Payload payload_;
};

// The ObjectType error raised by typed accessors; both texts are kind names.
[[nodiscard]] inline TolerantError object_type_error(std::string_view expected, std::string_view found) {
  return errors::ObjectType{expected, found};
}

}  // namespace quirelet::pdf_reader
