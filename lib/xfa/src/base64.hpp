#pragma once
// Strict base64 in the standard alphabet: padded, canonical, nothing else allowed.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quirelet::xfa::detail {

[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace quirelet::xfa::detail
