#pragma once
// Writing mesh test data field by field, most significant bit first, as the decoders read it.
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/testing/bit_writer.hpp"

namespace quirelet::pdf_interpret::mesh_testing {

// The shared bit writer with the vertex layout of the mesh tests.
class MeshBitWriter : public testing::BitWriter {
 public:
  // An 8-bit free-form or lattice vertex: flag (when flag_bits > 0), x, y, colour values.
  MeshBitWriter& vertex(unsigned flag_bits, std::uint32_t flag, std::uint32_t x, std::uint32_t y,
                        std::vector<std::uint32_t> color = {}) {
    if (flag_bits > 0) put(flag, flag_bits);
    put(x, 8).put(y, 8);
    for (const std::uint32_t c : color) put(c, 8);
    align();
    return *this;
  }
  // Upper-case digits, two per byte, as a hexadecimal string of a content stream writes them.
  [[nodiscard]] std::string hex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t b : bytes()) {
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    return out;
  }
};

}  // namespace quirelet::pdf_interpret::mesh_testing
