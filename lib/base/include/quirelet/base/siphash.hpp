#pragma once
// SipHash-1-3 (one compression round per block, three finalisation rounds): the keyed hash of
// the renderer's caches, the security handler's key check and the names of the window's copies.
#include <cstdint>
#include <span>

namespace quirelet::base {

// The hash of `data` under the 128-bit key given as its two little-endian 64-bit halves.
[[nodiscard]] std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) noexcept;

}  // namespace quirelet::base
