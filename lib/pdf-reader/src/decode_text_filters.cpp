// The three hand-written decoders: ASCII85, ASCIIHex and RunLength. Their outputs grow as
// they are written and the limit is checked before each step, so an oversized result costs
// at most one group or run more than the limit.
#include "quirelet/base/chars.hpp"
#include "stream_decoders.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

constexpr std::string_view kGroupOutOfRange = "group value out of range";

// Writes the top `count` bytes, most significant first. The count must not exceed 4, or the shift
// would wrap.
void append_be32(Bytes& out, std::uint32_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
}

}  // namespace

std::expected<Bytes, DecompressError> decode_ascii85(ByteView input, DecodeLimit limit, Warnings& warnings) {
  // The marker is recognised only as the very last two bytes. With a newline after it the warning
  // is logged, but decoding still ends properly because '~' lies above 'u'.
  if (input.size() >= 2 && input[input.size() - 2] == '~' && input.back() == '>') {
    input = input.first(input.size() - 2);
  } else {
    warnings.emplace_back("ASCII85 stream is missing its EOD marker");
  }
  Bytes out;
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (const std::uint8_t b : input) {
    if (exceeds(limit, out.size())) return std::unexpected(DecompressError::memory_limit_exceeded(*limit));
    if (is_decoder_white_space(b)) continue;
    // Shorthand for four zero bytes, allowed only between groups.
    if (b == 'z') {
      if (digits != 0)
        return std::unexpected(DecompressError::ascii85("z character is not allowed in the middle of a group"));
      append_be32(out, 0, 4);
      continue;
    }
    // A foreign character ends the data without an error, and the digits gathered before it are
    // still written out below.
    if (b < '!' || b > 'u') break;
    std::uint32_t next = 0;
    // Five digits can exceed 32 bits: "s8W-!" is exactly 4294967295, and raising its last digit by
    // one overflows.
    if (__builtin_mul_overflow(value, 85u, &next) ||
        __builtin_add_overflow(next, static_cast<std::uint32_t>(b - '!'), &next)) {
      return std::unexpected(DecompressError::ascii85(kGroupOutOfRange));
    }
    value = next;
    if (++digits == 5) {
      append_be32(out, value, 4);
      value = 0;
      digits = 0;
    }
  }
  if (digits > 0) {
    // A short group reads as if completed with "u" digits; the completed value must still fit.
    for (std::size_t i = digits; i < 5; ++i) {
      if (__builtin_mul_overflow(value, 85u, &value) || __builtin_add_overflow(value, 84u, &value)) {
        return std::unexpected(DecompressError::ascii85(kGroupOutOfRange));
      }
    }
    // n digits carry n - 1 bytes. "9jqo" is completed to 0x4D616E37, and its top three bytes give
    // "Man". A single leftover digit yields nothing.
    append_be32(out, value, digits - 1);
  }
  return out;
}

std::expected<Bytes, DecompressError> decode_ascii_hex(ByteView input, DecodeLimit limit) {
  Bytes out;
  std::size_t pos = 0;
  const auto skip_space = [&] {
    while (pos < input.size() && is_decoder_white_space(input[pos])) ++pos;
  };
  // The end of the input counts as an end marker, so a missing '>' is neither an error nor a
  // warning. Anything after '>' is ignored.
  const auto at_end = [&] { return pos == input.size() || input[pos] == '>'; };
  for (;;) {
    if (exceeds(limit, out.size())) return std::unexpected(DecompressError::memory_limit_exceeded(*limit));
    skip_space();
    if (at_end()) return out;
    const int high = base::hex_digit_value(input[pos++]);
    if (high < 0) return std::unexpected(DecompressError::ascii_hex("invalid hexadecimal character"));
    skip_space();
    // An odd final digit is read as if a 0 followed it: "7>" gives 0x70.
    if (at_end()) {
      out.push_back(static_cast<std::uint8_t>(high << 4));
      return out;
    }
    const int low = base::hex_digit_value(input[pos++]);
    if (low < 0) return std::unexpected(DecompressError::ascii_hex("invalid hexadecimal character"));
    out.push_back(static_cast<std::uint8_t>((high << 4) | low));
  }
}

std::expected<Bytes, DecompressError> decode_run_length(ByteView input, DecodeLimit limit) {
  Bytes out;
  std::size_t pos = 0;
  while (pos < input.size()) {
    if (exceeds(limit, out.size())) return std::unexpected(DecompressError::memory_limit_exceeded(*limit));
    const std::uint8_t length = input[pos++];
    // 128 is the end marker. Lower values introduce literal bytes, higher ones a repeated byte.
    if (length == 128) break;
    if (length < 128) {
      // A length of 4 copies five bytes. If fewer remain, those are kept and the loop ends without
      // an error.
      const std::size_t n = std::min<std::size_t>(length + 1u, input.size() - pos);
      out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(pos),
                 input.begin() + static_cast<std::ptrdiff_t>(pos + n));
      pos += n;
    } else {
      // A run whose byte is missing is dropped quietly.
      if (pos == input.size()) break;
      // A length of 254 repeats the byte 3 times, 129 repeats it 128 times.
      out.insert(out.end(), 257u - length, input[pos++]);
    }
  }
  return out;
}

}  // namespace quirelet::pdf_reader::detail
