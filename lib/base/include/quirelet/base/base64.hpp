#pragma once
// Standard Base64 (RFC 4648, with "=" padding).
#include <cstdint>
#include <span>
#include <string>

namespace quirelet::base {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace quirelet::base
