#pragma once
// WOFF 1.0 files back into the TrueType/OpenType files they were made from. Web font packages
// ship faces only in this wrapper; the build turns one into a plain font program before it is
// compiled in.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::fonts {

enum class WoffError : std::uint8_t {
  NotWoff,        // no "wOFF" signature
  BadHeader,      // lengths, counts or the reserved field of the header do not add up
  BadTable,       // a table entry points outside the file, overlaps or repeats a tag
  Decompression,  // a table's zlib data does not inflate to its stated length
  ChecksumMismatch,
};

[[nodiscard]] std::string_view message(WoffError error) noexcept;

// The largest font program decode_woff will build; a header asking for more is refused.
inline constexpr std::uint32_t kMaxSfntSize = 128u << 20;

// The font program inside a WOFF 1.0 file: the tables inflated, checked against their
// checksums and laid out in tag order, 4-byte aligned, behind a fresh table directory. The
// head table's checkSumAdjustment is recomputed for the new file.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, WoffError> decode_woff(std::span<const std::uint8_t> woff);

// The sfnt checksum of a table: the sum of its big-endian 32-bit words, the last padded with
// zeros.
[[nodiscard]] std::uint32_t sfnt_checksum(std::span<const std::uint8_t> table) noexcept;

}  // namespace quirelet::fonts
