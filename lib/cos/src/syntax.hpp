#pragma once
// Pieces of the object parser shared between its source files; not part of the library's interface.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "quirelet/cos/object.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::cos::syntax {

[[nodiscard]] constexpr bool is_digit(std::uint8_t b) noexcept {
  return b >= '0' && b <= '9';
}

// A literal string; the cursor is on its opening parenthesis.
[[nodiscard]] std::expected<CosObject, CosError> parse_literal_string(CosCursor& cursor);
// A hexadecimal string; the cursor is just past its single '<'.
[[nodiscard]] std::expected<CosObject, CosError> parse_hex_string(CosCursor& cursor);
// An Integer, Real or Reference; the cursor is on a sign, a period or a digit.
[[nodiscard]] std::expected<CosObject, CosError> parse_number(CosCursor& cursor);
// The value of a token of at most 18 plain digits, which cannot overflow; none for anything else.
[[nodiscard]] std::optional<std::int64_t> plain_digits(std::span<const std::uint8_t> token) noexcept;
// Whether parse_number turns the non-negative integer `number` followed by these two tokens (as
// the cursor reads them) into a reference.
[[nodiscard]] bool makes_reference(std::int64_t number, std::span<const std::uint8_t> generation,
                                   std::span<const std::uint8_t> keyword) noexcept;
// A number of an object header: an optional single '+', then digits, within 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_header_number(std::span<const std::uint8_t> token) noexcept;

// What may end a stream's data when its /Length does not: endstream alone, or also the endobj
// of an object whose writer left endstream out.
enum class StreamEnd : bool { Endstream, EndstreamOrEndobj };

struct StreamBody {
  CosStream stream;
  std::size_t end = 0;  // just after endstream; at endobj when the file left endstream out
};
// The stream whose dictionary `dict` was followed by the keyword stream, which ends at
// `keyword_end` in `bytes`. When `shared` holds the same bytes, the data points into it instead
// of being copied. Its /Length is set to the data length.
[[nodiscard]] std::expected<StreamBody, CosError> read_stream_body(std::span<const std::uint8_t> bytes,
                                                                   std::size_t keyword_end, CosDictionary dict,
                                                                   const SharedBytes* shared,
                                                                   const LengthResolver& resolver, StreamEnd ends);
// The stream that the dictionary `dict`, just read inside an array or dictionary, starts when
// the keyword stream follows it at the cursor; the cursor then ends after its endstream. Nothing
// when `dict` has no /Length or the keyword does not follow; nothing too when no endstream
// follows, and the cursor is then at the end of the data.
[[nodiscard]] std::optional<CosStream> held_stream(CosCursor& cursor, const CosDictionary& dict);

}  // namespace quirelet::cos::syntax
