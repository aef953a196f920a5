/*
 * Writes bytes as padded Base64 text and reads such text back strictly. Both directions rest on
 * one alphabet, from which the decoder's reverse table is built at compile time. Decoding first
 * checks symbols, then the length, then turns each group of four into bytes; the
 * optional-returning form runs the same decoder and drops its message.
 */
#include "quirelet/base/base64.hpp"

#include <array>
#include <utility>

namespace quirelet::base {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet stay -1, '=' among them, so the decoder has to deal with padding
// before it looks a symbol up.
constexpr std::array<std::int8_t, 256> make_values() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr auto kValues = make_values();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four symbols for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D gives symbols 19 and 16, so "TQ==".
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode_text(std::string_view text) {
  const auto invalid = [&](std::string_view kind, std::size_t offset) {
    return std::unexpected("Invalid " + std::string(kind) + " " +
                           std::to_string(static_cast<unsigned char>(text[offset])) + ", offset " +
                           std::to_string(offset) + ".");
  };
  const std::size_t n = text.size();
  // Symbols are checked before the length, so the message names the first fault in the text.
  std::size_t padding = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '=') {
      // Padding only in the last two positions of the last quantum.
      if (i + 2 < n || i % 4 < 2) return invalid("symbol", i);
      ++padding;
      continue;
    }
    // A symbol after padding is refused too: "TQ=A" fails at offset 3.
    if (padding > 0 || kValues[static_cast<unsigned char>(text[i])] < 0) return invalid("symbol", i);
  }
  if (n % 4 == 1) return std::unexpected("Invalid input length: " + std::to_string(n));
  if (n % 4 != 0) return std::unexpected(std::string("Invalid padding"));
  std::vector<std::uint8_t> out;
  out.reserve(n / 4 * 3);
  for (std::size_t i = 0; i < n; i += 4) {
    std::uint32_t v = 0;
    std::size_t used = 0;
    // The first pass has refused every byte valued -1, so no negative value is shifted in here.
    for (std::size_t j = 0; j < 4 && text[i + j] != '='; ++j, ++used)
      v |= static_cast<std::uint32_t>(kValues[static_cast<unsigned char>(text[i + j])]) << (18 - 6 * j);
    if (used < 2) return std::unexpected(std::string("Invalid padding"));
    // Bits of the last symbol that reach no byte must be zero, so each byte string has one text.
    if ((used == 2 && (v & 0xFFFF) != 0) || (used == 3 && (v & 0xFF) != 0)) return invalid("last symbol", i + used - 1);
    // "TQ==" gives v = 0x4D0000 with two symbols used, hence the one byte 0x4D.
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (used > 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (used > 3) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  auto bytes = base64_decode_text(text);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace quirelet::base
