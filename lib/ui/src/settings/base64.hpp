#pragma once
// Base64 of the standard alphabet with "=" padding, as the settings record stores bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::ui {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
// Only the canonical form: length a multiple of four, padding only at the end, and the unused
// bits of the last character zero.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace quirelet::ui
