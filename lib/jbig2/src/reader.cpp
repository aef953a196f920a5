/*
 * Reads big-endian integers, byte runs and bits, most significant first, from one span through the
 * shared position bit_pos_. Whole-byte reads go through read_bytes, and a read that fails its
 * bounds check leaves the position where it was.
 */
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr auto kEof = Jbig2ErrorKind::UnexpectedEof;

}  // namespace

Jbig2Result<std::span<const std::uint8_t>> Jbig2Reader::read_bytes(std::size_t count) noexcept {
  const std::size_t at = byte_position();
  // Testing the position first keeps the subtraction from wrapping. With 10 bytes and position 8,
  // a count of 3 fails because only 2 remain.
  if (at > data_.size() || data_.size() - at < count) return fail(kEof);
  // The new position is a multiple of 8, so bit reads that follow start at a byte's top bit.
  bit_pos_ = (std::uint64_t{at} + count) * 8;
  return data_.subspan(at, count);
}

Jbig2Result<std::uint8_t> Jbig2Reader::read_u8() noexcept {
  const auto field = read_bytes(1);
  if (!field) return std::unexpected(field.error());
  return (*field)[0];
}

Jbig2Result<std::uint16_t> Jbig2Reader::read_u16() noexcept {
  const auto field = read_bytes(2);
  if (!field) return std::unexpected(field.error());
  return static_cast<std::uint16_t>(((*field)[0] << 8) | (*field)[1]);
}

Jbig2Result<std::uint32_t> Jbig2Reader::read_u32() noexcept {
  const auto field = read_bytes(4);
  if (!field) return std::unexpected(field.error());
  const auto& b = *field;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

Jbig2Result<std::int8_t> Jbig2Reader::read_i8() noexcept {
  const auto value = read_u8();
  if (!value) return std::unexpected(value.error());
  return static_cast<std::int8_t>(*value);
}

Jbig2Result<std::int32_t> Jbig2Reader::read_i32() noexcept {
  const auto value = read_u32();
  if (!value) return std::unexpected(value.error());
  return static_cast<std::int32_t>(*value);
}

Jbig2Result<std::uint32_t> Jbig2Reader::read_bit() noexcept {
  if (at_end()) return fail(kEof);
  // Position 10 selects byte 1 and shifts by 5, giving the third bit from the top.
  const std::uint32_t bit = (data_[static_cast<std::size_t>(bit_pos_ >> 3)] >> (7 - (bit_pos_ & 7))) & 1U;
  ++bit_pos_;
  return bit;
}

Jbig2Result<std::uint32_t> Jbig2Reader::read_bits(unsigned count) noexcept {
  const std::uint64_t total = std::uint64_t{data_.size()} * 8;
  // Checking the full count up front lets the loop index without tests. A count above 32 gets the
  // same error, and a count of 0 yields 0.
  if (count > 32 || bit_pos_ > total || total - bit_pos_ < count) return fail(kEof);
  std::uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) {
    value = (value << 1) | ((data_[static_cast<std::size_t>(bit_pos_ >> 3)] >> (7 - (bit_pos_ & 7))) & 1U);
    ++bit_pos_;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace quirelet::jbig2
