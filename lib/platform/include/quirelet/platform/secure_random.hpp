#pragma once
// The system's cryptographically secure random source.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace quirelet::platform {

// Fills `out` entirely or fails with the system's description of why (no partial fill counts).
[[nodiscard]] std::expected<void, std::string> fill_secure_random(std::span<std::uint8_t> out) noexcept;

}  // namespace quirelet::platform
