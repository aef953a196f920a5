/*
 * Decodes integers and symbol IDs bit by bit from an arithmetic decoder, choosing each bit's
 * adaptive state by the bits already read for that value. The states persist between calls, so
 * values must be decoded in stream order.
 */
#include "quirelet/jbig2/integer_decoder.hpp"

namespace quirelet::jbig2 {

std::optional<std::int32_t> IntegerDecoder::decode(MqDecoder& decoder) noexcept {
  std::uint32_t prev = 1;
  const auto bit = [&]() {
    const unsigned b = decoder.decode(states_[prev]);
    // The leading 1 marks how many bits were read. From 256 on, bit 8 stays set above the latest
    // eight bits, so the index never passes 511.
    prev = prev < 256 ? (prev << 1) | b : (((prev << 1) | b) & 511U) | 256U;
    return b;
  };
  const auto bits = [&](int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 1) | bit();
    return v;
  };
  const unsigned sign = bit();
  std::uint32_t value;
  if (bit() == 0) {
    value = bits(2);
  } else if (bit() == 0) {
    value = bits(4) + 4;
  } else if (bit() == 0) {
    value = bits(6) + 20;
  } else if (bit() == 0) {
    value = bits(8) + 84;
  } else if (bit() == 0) {
    value = bits(12) + 340;
  } else {
    value = bits(32) + 4436;  // wraps, as the 32-bit arithmetic of the format does
  }
  if (sign == 0) return static_cast<std::int32_t>(value);
  // Negative zero is the out-of-band signal, not a number.
  if (value == 0) return std::nullopt;
  return static_cast<std::int32_t>(0U - value);
}

SymbolIdDecoder::SymbolIdDecoder(std::uint32_t code_length)
    : code_length_(code_length), states_(std::size_t{1} << code_length, 0) {}

std::uint32_t SymbolIdDecoder::decode(MqDecoder& decoder) noexcept {
  std::uint32_t prev = 1;
  for (std::uint32_t i = 0; i < code_length_; ++i) prev = (prev << 1) | decoder.decode(states_[prev]);
  // Removes the leading 1: with length 3, bits 101 leave prev at 13, and 13 - 8 = 5.
  return prev - (std::uint32_t{1} << code_length_);
}

}  // namespace quirelet::jbig2
