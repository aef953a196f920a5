#pragma once
// Private to lib/pdf-reader: the byte-level decoders behind the stream filter chain. Each
// takes the encoded bytes and the optional decode limit; what the reader logs about damaged
// data comes back in `warnings` so that the chain decides where it goes.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/pdf-reader/decompress_error.hpp"

namespace quirelet::pdf_reader::detail {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using DecodeLimit = std::optional<std::size_t>;
using Warnings = std::vector<std::string>;

// How many bytes a reader-style decoder may produce: limit + 1 (saturating), so that an
// oversized result shows without decoding all of it.
[[nodiscard]] constexpr std::size_t read_cap(DecodeLimit limit) noexcept {
  if (!limit) return SIZE_MAX;
  return *limit == SIZE_MAX ? SIZE_MAX : *limit + 1;
}
[[nodiscard]] constexpr bool exceeds(DecodeLimit limit, std::size_t size) noexcept {
  return limit && size > *limit;
}

// The white space of ASCIIHexDecode and ASCII85Decode; NUL is not among it here.
[[nodiscard]] constexpr bool is_decoder_white_space(std::uint8_t b) noexcept {
  return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

// zlib, then raw deflate when zlib produced nothing; never fails, keeps what it decoded.
[[nodiscard]] Bytes decode_flate(ByteView input, DecodeLimit limit, Warnings& warnings);
[[nodiscard]] Bytes decode_lzw(ByteView input, bool early_change, DecodeLimit limit, Warnings& warnings);
// Fails with the decoder's error text.
[[nodiscard]] std::expected<Bytes, std::string> decode_brotli(ByteView input, DecodeLimit limit);
[[nodiscard]] std::expected<Bytes, DecompressError> decode_ascii85(ByteView input, DecodeLimit limit,
                                                                   Warnings& warnings);
[[nodiscard]] std::expected<Bytes, DecompressError> decode_ascii_hex(ByteView input, DecodeLimit limit);
[[nodiscard]] std::expected<Bytes, DecompressError> decode_run_length(ByteView input, DecodeLimit limit);

}  // namespace quirelet::pdf_reader::detail
