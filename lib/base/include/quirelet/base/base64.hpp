#pragma once
// Standard Base64 (RFC 4648, with "=" padding).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::base {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
// Only the canonical form: length a multiple of four, padding only at the end, and the unused
// bits of the last character zero, so every byte string has exactly one text.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
// The same, saying what is wrong with a text that does not decode: "Invalid symbol {byte},
// offset {n}.", "Invalid input length: {n}", "Invalid last symbol {byte}, offset {n}." or
// "Invalid padding" (the byte's value in decimal).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> base64_decode_text(std::string_view text);

}  // namespace quirelet::base
