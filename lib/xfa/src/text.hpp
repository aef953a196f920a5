#pragma once
// Small text rules every XFA reader shares: Unicode white space, trimming and exact number
// syntax, so that each reader trims and reads numbers the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::xfa::detail {

// The characters Unicode lists as White_Space.
[[nodiscard]] bool is_white_space(char32_t c) noexcept;
// The text without Unicode white space at both ends (a view into `text`).
[[nodiscard]] std::string_view trim(std::string_view text) noexcept;
// An optional "+" then one or more ASCII digits fitting 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned(std::string_view text) noexcept;
// An optional "+" or "-" then one or more ASCII digits fitting a signed 64-bit integer.
[[nodiscard]] std::optional<std::int64_t> parse_signed(std::string_view text) noexcept;
// A decimal number in the platform's floating-point syntax, with an optional leading "+".
[[nodiscard]] std::optional<double> parse_double(std::string_view text) noexcept;
// The decimal form of `value` padded with leading zeros to at least `width` digits.
[[nodiscard]] std::string zero_padded(std::uint64_t value, std::size_t width);
// ASCII letters lowered.
[[nodiscard]] std::string ascii_lower(std::string_view text);
// The first character boundary at or after byte `limit`, so a cut there keeps whole characters.
[[nodiscard]] std::size_t utf8_boundary_from(std::string_view text, std::size_t limit) noexcept;

}  // namespace quirelet::xfa::detail
