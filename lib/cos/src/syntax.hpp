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

}  // namespace quirelet::cos::syntax
