/*
 * Assembles unsigned 16-, 32- and 64-bit values from single bytes, so the result depends neither
 * on the host's byte order nor on alignment. The wider readers join two results of the narrower
 * ones. The value readers check no bounds: the caller makes sure that the bytes from `at` on lie
 * inside the span.
 */
#pragma once
// Big- and little-endian values and signatures read from file bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace quirelet::create::detail {

inline std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
inline std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (be16(b, at) << 16) | be16(b, at + 2);
}
inline std::uint64_t be64(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint64_t{be32(b, at)} << 32) | be32(b, at + 4);
}
inline std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}
inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}
inline bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature) {
  // The size test runs first, so std::equal never reads past the end of a short file.
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace quirelet::create::detail
