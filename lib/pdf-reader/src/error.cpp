/*
 * Turns error values into text in two forms: describe gives a readable sentence, and debug gives
 * the name of the kind followed by its payload, if it prints one. Both append to a string the
 * caller owns, so an error nested in another writes into the same text, and the overloads that
 * return a string start from an empty one. The names in the debug forms come from tables indexed
 * by position, so those tables must keep the order of the kinds they stand for.
 */
#include "quirelet/pdf-reader/error.hpp"

#include <cstdio>
#include <utility>

#include "quirelet/base/overloaded.hpp"

namespace quirelet::pdf_reader {
namespace {

void append_number(std::string& sink, std::uint64_t value) {
  sink += std::to_string(value);
}
// Kept apart from the unsigned form, where a code of -1 would convert to 18446744073709551615
// instead of printing with its sign.
void append_signed(std::string& sink, std::int64_t value) {
  sink += std::to_string(value);
}

// The plain form used in sentences: object 12 of generation 0 prints as "12 0".
void append_id(std::string& sink, ObjectId id) {
  append_number(sink, id.number);
  sink += ' ';
  append_number(sink, id.generation);
}

// A text in double quotes with the characters that would break a log line escaped.
void append_quoted(std::string& sink, std::string_view text) {
  sink += '"';
  for (const char c : text) {
    switch (c) {
      case '"': sink += "\\\""; break;
      case '\\': sink += "\\\\"; break;
      case '\n': sink += "\\n"; break;
      case '\r': sink += "\\r"; break;
      case '\t': sink += "\\t"; break;
      case '\0': sink += "\\0"; break;
      default:
        // The cast is needed where char is signed: a byte such as 0xC3 would otherwise be negative
        // and count as a control character. Bytes from 0x80 up pass unchanged, which keeps UTF-8
        // text intact.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char buffer[12];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          sink += buffer;
        } else {
          sink += c;
        }
    }
  }
  sink += '"';
}

// The tuple form used in debug text: object 12 of generation 0 prints as "(12, 0)".
void append_debug_id(std::string& sink, ObjectId id) {
  sink += '(';
  append_number(sink, id.number);
  sink += ", ";
  append_number(sink, id.generation);
  sink += ')';
}

// The switch has no default, so a compiler can warn when a new kind is not handled. A value
// outside the enumeration falls through to "?".
std::string_view parse_kind_name(ParseErrorKind kind) {
  switch (kind) {
    case ParseErrorKind::EndOfInput: return "EndOfInput";
    case ParseErrorKind::InvalidContentStream: return "InvalidContentStream";
    case ParseErrorKind::InvalidFileHeader: return "InvalidFileHeader";
    case ParseErrorKind::InvalidTrailer: return "InvalidTrailer";
    case ParseErrorKind::InvalidXref: return "InvalidXref";
  }
  return "?";
}

// Handles unknown values in the same way as parse_kind_name.
std::string_view xref_kind_name(XrefErrorKind kind) {
  switch (kind) {
    case XrefErrorKind::Start: return "Start";
    case XrefErrorKind::PrevStart: return "PrevStart";
    case XrefErrorKind::StreamStart: return "StreamStart";
  }
  return "?";
}

void append_cmap_debug(std::string& sink, const CMapParseError& error) {
  // The parse member is read only for the other kind. A code range error prints its bare name, a
  // syntax error prints for example "Parse(Incomplete)".
  if (error.kind == CMapParseError::Kind::InvalidCodeRange) {
    sink += "InvalidCodeRange";
    return;
  }
  sink += "Parse(";
  sink += error.parse == CMapParseSubKind::Incomplete ? "Incomplete" : "Error";
  sink += ')';
}

}  // namespace

// The first three cases open a parenthesis that is closed after the switch, once the message is
// added. The memory limit has a number in place of a message, so it writes its own braces and
// returns early: a limit of 1024 gives "MemoryLimitExceeded { limit: 1024 }".
void DecompressError::debug(std::string& sink) const {
  switch (kind) {
    case Kind::Ascii85: sink += "Ascii85("; break;
    case Kind::AsciiHex: sink += "AsciiHex("; break;
    case Kind::Predictor: sink += "Predictor("; break;
    case Kind::MemoryLimitExceeded:
      sink += "MemoryLimitExceeded { limit: ";
      append_number(sink, limit);
      sink += " }";
      return;
  }
  append_quoted(sink, message);
  sink += ')';
}

void TolerantDecryptionError::debug(std::string& sink) const {
  // Indexed by the numeric value of kind, so the order must match the enumeration. Adding a kind
  // in the middle of it without adding a name at the same place shifts the names after it.
  constexpr std::string_view kNames[] = {
      "MissingEncryptDictionary",
      "MissingVersion",
      "MissingRevision",
      "MissingOwnerPassword",
      "MissingUserPassword",
      "MissingPermissions",
      "MissingFileID",
      "InvalidHashLength",
      "InvalidKeyLength",
      "InvalidCipherTextLength",
      "InvalidPermissionLength",
      "InvalidVersion",
      "InvalidRevision",
      "InvalidType",
      "NotDecryptable",
      "IncorrectPassword",
      "UnsupportedEncryption",
      "UnsupportedVersion",
      "UnsupportedRevision",
      "StringPrep",
      "Padding",
  };
  const auto index = static_cast<std::size_t>(kind);
  // A kind beyond the end of the table prints "?" instead of reading out of bounds. A misplaced
  // name is not caught by this.
  sink += index < std::size(kNames) ? kNames[index] : "?";
  // StringPrep is the one kind with a payload in its text; the others end with the name.
  if (kind != Kind::StringPrep) return;
  sink += '(';
  switch (string_prep.kind) {
    case StringPrepFailure::Kind::ProhibitedCharacter: {
      // The code point is padded to at least four hex digits, so 0xAD prints as U+00AD. Even eight
      // digits would need only 32 bytes with the final zero, so the text is not cut.
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "ProhibitedCharacter(U+%04X)", static_cast<unsigned>(string_prep.character));
      sink += buffer;
      break;
    }
    case StringPrepFailure::Kind::ProhibitedBidirectionalText: sink += "ProhibitedBidirectionalText"; break;
    case StringPrepFailure::Kind::StartsWithCombiningMark: sink += "StartsWithCombiningMark"; break;
    case StringPrepFailure::Kind::EmptyString: sink += "EmptyString"; break;
  }
  sink += ')';
}

void TolerantError::describe(std::string& sink) const {
  using namespace errors;
  // There is no catch-all among these handlers, so a new kind of error fails to compile until it
  // is given a sentence. The parentheses around the chained appends are needed because += groups
  // from the right: without them the later pieces would be appended to the error's own const text.
  // Wrapped causes, such as those of Decompress and Decryption, are not spelled out here; their
  // detail appears only in debug.
  std::visit(
      base::Overloaded{
          [&](const Unimplemented& e) { (sink += "unsupported feature: ") += e.feature; },
          [&](const ObjectType& e) {
            ((((sink += "object has wrong type; expected type ") += e.expected) += " but found type ") += e.found);
          },
          [&](const DictType&) { sink += "dictionary has wrong type: "; },
          [&](const AlreadyEncrypted&) { sink += "PDF document is already encrypted"; },
          [&](const CharacterEncoding&) { sink += "invalid character encoding"; },
          [&](const Decompress&) { sink += "couldn't decompress stream"; },
          [&](const Parse&) { sink += "couldn't parse input"; },
          [&](const Decryption&) { sink += "decryption error"; },
          [&](const DictKey& e) { ((sink += "missing required dictionary key \"") += e.key) += '"'; },
          [&](const InvalidInlineImage& e) { (sink += "invalid inline image: ") += e.text; },
          [&](const InvalidOutline& e) { (sink += "invalid document outline: ") += e.text; },
          [&](const InvalidStream& e) { (sink += "invalid stream: ") += e.text; },
          [&](const InvalidObjectStream& e) { (sink += "invalid object stream: ") += e.text; },
          [&](const InvalidOffset&) { sink += "invalid byte offset"; },
          [&](const IO&) { sink += "IO error"; },
          [&](const NoOutline&) { sink += "PDF document does not have an outline"; },
          [&](const NotEncrypted&) { sink += "PDF document is not encrypted"; },
          [&](const InvalidPassword&) { sink += "invalid password for encrypted PDF"; },
          [&](const MissingXrefEntry&) { sink += "missing xref entry"; },
          [&](const ObjectNotFound& e) {
            sink += "object ID ";
            append_id(sink, e.id);
            sink += " not found";
          },
          [&](const ReferenceCycle& e) {
            // Uses the plain id form, so the sentence ends for example in "object ID 12 0".
            sink += "reference cycle with object ID ";
            append_id(sink, e.id);
          },
          [&](const PageNumberNotFound&) { sink += "page number not found"; },
          [&](const NumericCast& e) { (sink += "numberic type cast failed: ") += e.text; },
          [&](const ReferenceLimit&) { sink += "dereferencing object reached limit, may indicate a reference cycle"; },
          [&](const RecursionLimit&) {
            sink += "object graph traversal reached the nesting-depth limit, may indicate a reference cycle";
          },
          [&](const TextStringDecode&) { sink += "decoding text string failed"; },
          [&](const Xref&) { sink += "failed parsing cross reference table"; },
          [&](const IndirectObject& e) {
            sink += "invalid indirect object at byte offset ";
            append_number(sink, e.offset);
          },
          [&](const ObjectIdMismatch&) { sink += "found object ID does not match expected object ID"; },
          [&](const Syntax& e) { (sink += "syntax error in content stream: ") += e.text; },
          [&](const ToUnicodeCMap&) { sink += "failed parsing ToUnicode CMap"; },
          [&](const TryFromInt&) { sink += "converting integer"; },
          [&](const UnsupportedSecurityHandler&) { sink += "unsupported security handler"; },
          [&](const InvalidEncodingDifferenceCode& e) {
            // The code is signed, so a negative one is shown as it was found.
            sink += "invalid encoding difference code: ";
            append_signed(sink, e.code);
          },
          [&](const InvalidEncodingDifferenceGlyph& e) {
            (sink += "invalid encoding difference glyph name: ") += e.name;
          },
      },
      payload_);
}

std::string TolerantError::describe() const {
  std::string text;
  describe(text);
  return text;
}

void TolerantError::debug(std::string& sink) const {
  using namespace errors;
  // Indexed by the position of the active alternative in Payload, so the two lists must have the
  // same order.
  constexpr std::string_view kNames[] = {
      "Unimplemented",
      "ObjectType",
      "DictType",
      "AlreadyEncrypted",
      "CharacterEncoding",
      "Decompress",
      "Parse",
      "Decryption",
      "DictKey",
      "InvalidInlineImage",
      "InvalidOutline",
      "InvalidStream",
      "InvalidObjectStream",
      "InvalidOffset",
      "IO",
      "NoOutline",
      "NotEncrypted",
      "InvalidPassword",
      "MissingXrefEntry",
      "ObjectNotFound",
      "ReferenceCycle",
      "PageNumberNotFound",
      "NumericCast",
      "ReferenceLimit",
      "RecursionLimit",
      "TextStringDecode",
      "Xref",
      "IndirectObject",
      "ObjectIdMismatch",
      "Syntax",
      "ToUnicodeCMap",
      "TryFromInt",
      "UnsupportedSecurityHandler",
      "InvalidEncodingDifferenceCode",
      "InvalidEncodingDifferenceGlyph",
  };
  // Catches a kind added or removed on one side only. It compares counts, not order, so two
  // swapped names would still compile and print wrongly.
  static_assert(std::size(kNames) == std::variant_size_v<Payload>);
  sink += kNames[payload_.index()];
  // Puts parentheses around whatever the body appends, which gives the form for a single unnamed
  // value, such as "Xref(Start)". Kinds with named fields write their braces themselves and don't
  // use it.
  const auto wrap = [&](auto&& body) {
    sink += '(';
    body();
    sink += ')';
  };
  // The last handler accepts any type, but an exact one is preferred over it. So a new kind with a
  // payload compiles without a handler and prints its name alone; it has to be added here by hand
  // to show its values.
  std::visit(base::Overloaded{
                 [&](const Unimplemented& e) { wrap([&] { append_quoted(sink, e.feature); }); },
                 [&](const ObjectType& e) {
                   // An expected "Name" and a found "Integer" print as: ObjectType { expected:
                   // "Name", found: "Integer" }.
                   sink += " { expected: ";
                   append_quoted(sink, e.expected);
                   sink += ", found: ";
                   append_quoted(sink, e.found);
                   sink += " }";
                 },
                 [&](const DictType& e) {
                   sink += " { expected: ";
                   append_quoted(sink, e.expected);
                   sink += ", found: ";
                   append_quoted(sink, e.found);
                   sink += " }";
                 },
                 [&](const Decompress& e) { wrap([&] { e.error.debug(sink); }); },
                 [&](const Parse& e) { wrap([&] { sink += parse_kind_name(e.kind); }); },
                 [&](const Decryption& e) { wrap([&] { e.error.debug(sink); }); },
                 [&](const DictKey& e) { wrap([&] { append_quoted(sink, e.key); }); },
                 [&](const InvalidInlineImage& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const InvalidOutline& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const InvalidStream& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const InvalidObjectStream& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const InvalidOffset& e) { wrap([&] { append_number(sink, e.offset); }); },
                 [&](const IO& e) {
                   wrap([&] {
                     // The kind is appended as it is, while the message goes through quoting,
                     // since it may hold line breaks or quotes.
                     sink += "IoError { kind: ";
                     sink += e.error.kind;
                     sink += ", message: ";
                     append_quoted(sink, e.error.message);
                     sink += " }";
                   });
                 },
                 [&](const ObjectNotFound& e) { wrap([&] { append_debug_id(sink, e.id); }); },
                 [&](const ReferenceCycle& e) { wrap([&] { append_debug_id(sink, e.id); }); },
                 [&](const PageNumberNotFound& e) { wrap([&] { append_number(sink, e.page); }); },
                 [&](const NumericCast& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const Xref& e) { wrap([&] { sink += xref_kind_name(e.kind); }); },
                 [&](const IndirectObject& e) {
                   sink += " { offset: ";
                   append_number(sink, e.offset);
                   sink += " }";
                 },
                 [&](const Syntax& e) { wrap([&] { append_quoted(sink, e.text); }); },
                 [&](const ToUnicodeCMap& e) { wrap([&] { append_cmap_debug(sink, e.error); }); },
                 [&](const TryFromInt&) { wrap([&] { sink += "TryFromIntError(())"; }); },
                 [&](const UnsupportedSecurityHandler& e) {
                   wrap([&] {
                     // The handler's name is printed as a list of byte values, so it need not be
                     // valid text: the name AB gives UnsupportedSecurityHandler([65, 66]), and an
                     // empty name gives "[]".
                     sink += '[';
                     for (std::size_t i = 0; i < e.name.size(); ++i) {
                       if (i != 0) sink += ", ";
                       // The separator goes before each byte but the first, so none trails at the
                       // end.
                       append_number(sink, e.name[i]);
                     }
                     sink += ']';
                   });
                 },
                 [&](const InvalidEncodingDifferenceCode& e) {
                   sink += " { code: ";
                   append_signed(sink, e.code);
                   sink += " }";
                 },
                 [&](const InvalidEncodingDifferenceGlyph& e) {
                   sink += " { name: ";
                   // Quoted because the glyph name may contain characters that would break the
                   // line.
                   append_quoted(sink, e.name);
                   sink += " }";
                 },
                 [](const auto&) {},  // kinds without payload print their name only
             },
             payload_);
}

std::string TolerantError::debug() const {
  std::string text;
  debug(text);
  return text;
}

}  // namespace quirelet::pdf_reader
