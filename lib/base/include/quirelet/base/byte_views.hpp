#pragma once
// Text seen as bytes and bytes seen as text, without copying: the one place the cast between
// `char` and `std::uint8_t` views is written.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirelet::base {

[[nodiscard]] inline std::span<const std::uint8_t> byte_view(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::string_view text_view(std::span<const std::uint8_t> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A password or other optional text as the bytes the loaders take; none stays none.
[[nodiscard]] inline std::optional<std::span<const std::uint8_t>> optional_byte_view(
    const std::optional<std::string>& text) noexcept {
  if (!text) return std::nullopt;
  return byte_view(*text);
}

}  // namespace quirelet::base
