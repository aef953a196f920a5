#pragma once
// Test data written bit by bit, most significant bit first, as the decoders under test read it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quirelet::testing {

class BitWriter {
 public:
  // The low `count` bits of `value`, highest first.
  BitWriter& put(std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bit(((value >> i) & 1U) != 0);
    return *this;
  }
  BitWriter& bit(bool one) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (one) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80U >> (used_ % 8)));
    ++used_;
    return *this;
  }
  // Pads with zero bits to the next byte boundary.
  BitWriter& align() {
    used_ = (used_ + 7) / 8 * 8;
    return *this;
  }
  // A string of '0' and '1'; '|' moves to the next byte boundary, other characters (spaces)
  // are ignored.
  BitWriter& code(std::string_view text) {
    for (const char c : text) {
      if (c == '0' || c == '1') bit(c == '1');
      if (c == '|') align();
    }
    return *this;
  }
  // Whole bytes and big-endian words, each starting at a byte boundary.
  BitWriter& byte(std::uint8_t value) { return align().put(value, 8); }
  BitWriter& u16(std::uint16_t value) { return align().put(value, 16); }
  BitWriter& u32(std::uint32_t value) { return align().put(value, 32); }
  BitWriter& append(std::span<const std::uint8_t> data) {
    align();
    for (const std::uint8_t b : data) put(b, 8);
    return *this;
  }
  // Every bit so far; a last partial byte is padded with zero bits.
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t used_ = 0;
};

}  // namespace quirelet::testing
