#pragma once
// Object syntax of PDF files, forgiving of the usual damage: missing endobj, a stream Length
// that is missing, indirect or wrong. Never reads outside the input and never modifies it.
//
// A sub-parser consumes a prefix and gives the value with the rest of the input, or fails
// softly (the caller may try another form) or hard (the whole indirect object fails).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "quirelet/base/nesting_limits.hpp"
#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/reader.hpp"

namespace quirelet::pdf_reader {

using ParseInput = std::span<const std::uint8_t>;

enum class ParseFailure : std::uint8_t { Soft, Hard };

template <typename T>
struct Parsed {
  T value;
  ParseInput rest;
};
template <typename T>
using ParseResult = std::expected<Parsed<T>, ParseFailure>;

// Nested reads one object may spend; the other readers' nesting limits stand beside this one in
// base/nesting_limits.hpp.
inline constexpr std::uint32_t kObjectNestingBudget = base::kTolerantReaderNesting;

// NUL, HT, LF, FF, CR, SP.
[[nodiscard]] bool is_pdf_whitespace(std::uint8_t byte) noexcept;

// CR LF, else LF, else CR; the rest after it, or none.
[[nodiscard]] std::optional<ParseInput> parse_eol(ParseInput input) noexcept;
// "%" up to and including the next end-of-line; none when no line end follows.
[[nodiscard]] std::optional<ParseInput> parse_comment(ParseInput input) noexcept;
// Skips white space and comments (possibly nothing).
[[nodiscard]] ParseInput skip_gap(ParseInput input) noexcept;

// One or more decimal digits that fit the type.
[[nodiscard]] ParseResult<std::uint32_t> parse_u32_digits(ParseInput input) noexcept;
[[nodiscard]] ParseResult<std::uint64_t> parse_u64_digits(ParseInput input) noexcept;
// Optional sign and digits within the signed 64-bit range.
[[nodiscard]] ParseResult<std::int64_t> parse_integer(ParseInput input) noexcept;
// Optional sign, then "d+.d*" or ".d+", rounded to the nearest float; no exponent form.
[[nodiscard]] ParseResult<float> parse_real(ParseInput input) noexcept;
// Number, gap, generation (at most 65535), gap.
[[nodiscard]] ParseResult<ObjectId> parse_object_id(ParseInput input) noexcept;

[[nodiscard]] ParseResult<Bytes> parse_name(ParseInput input);
[[nodiscard]] ParseResult<Bytes> parse_literal_string(ParseInput input);
[[nodiscard]] ParseResult<Bytes> parse_hex_string(ParseInput input);
[[nodiscard]] ParseResult<TolerantDictionary> parse_dictionary(ParseInput input, std::uint32_t budget);
// The ten direct forms in order: null, boolean, reference, real, integer, name, literal
// string, hexadecimal string, array, dictionary.
[[nodiscard]] ParseResult<TolerantObject> parse_direct_object(ParseInput input, std::uint32_t budget);
// Hard failure at budget 0; otherwise a direct object at budget - 1 and the gap after it.
[[nodiscard]] ParseResult<TolerantObject> parse_nested_object(ParseInput input, std::uint32_t budget);

struct IndirectObjectRequest {
  ParseInput input;             // the object header, or white space before it
  std::size_t base_offset = 0;  // file offset of input[0]; only reported in errors
  std::optional<ObjectId> expected_id;
  bool recovery_allowed = true;  // permits the endstream scan when Length is wrong
  // Position in `input` where the object must end (the next known object); confines the scan.
  std::optional<std::size_t> object_end_bound;
};

// «N G obj» body [endobj]. Errors: ObjectIdMismatch when the header differs from the expected
// id, IndirectObject {base_offset} for every other failure. A deferred stream's data
// position counts from input[0]; callers add their file offset.
[[nodiscard]] std::expected<std::pair<ObjectId, TolerantObject>, TolerantError> parse_indirect_object(
    const TolerantReader& reader, VisitedSet& visited, const IndirectObjectRequest& request);

// An object cut out by the recovery scan: base offset 0, no expected id, a new visited set,
// recovery allowed, bounded by the slice.
[[nodiscard]] std::expected<std::pair<ObjectId, TolerantObject>, TolerantError> parse_object_slice(
    const TolerantReader& reader, ParseInput slice);

}  // namespace quirelet::pdf_reader
