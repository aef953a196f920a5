#pragma once
// Writing mesh test data field by field, most significant bit first, as the decoders read it.
#include <cstdint>
#include <string>
#include <vector>

namespace quirelet::pdf_interpret::mesh_testing {

class MeshBitWriter {
 public:
  MeshBitWriter& put(std::uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (length_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1U) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80U >> (length_ % 8)));
      ++length_;
    }
    return *this;
  }
  // Pads with zero bits to the next byte boundary.
  MeshBitWriter& align() {
    length_ = (length_ + 7) / 8 * 8;
    return *this;
  }
  // An 8-bit free-form or lattice vertex: flag (when flag_bits > 0), x, y, colour values.
  MeshBitWriter& vertex(unsigned flag_bits, std::uint32_t flag, std::uint32_t x, std::uint32_t y,
                        std::vector<std::uint32_t> color = {}) {
    if (flag_bits > 0) put(flag, flag_bits);
    put(x, 8).put(y, 8);
    for (const std::uint32_t c : color) put(c, 8);
    return align();
  }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] std::string hex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t b : bytes_) {
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    return out;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t length_ = 0;
};

}  // namespace quirelet::pdf_interpret::mesh_testing
