#pragma once
#include <cstdint>
#include <variant>

namespace quirelet::cos {

// One value of the cross-reference index, in this order: a free slot, an object at a byte
// offset in the file, or the index-th object inside an object stream.
struct XrefFree {
  std::uint16_t generation = 0;
  friend bool operator==(const XrefFree&, const XrefFree&) = default;
};
struct XrefInFile {
  std::uint16_t generation = 0;
  std::uint64_t offset = 0;
  friend bool operator==(const XrefInFile&, const XrefInFile&) = default;
};
struct XrefCompressed {
  std::uint32_t stream_number = 0;
  std::uint32_t index = 0;
  friend bool operator==(const XrefCompressed&, const XrefCompressed&) = default;
};
using XrefEntry = std::variant<XrefFree, XrefInFile, XrefCompressed>;

}  // namespace quirelet::cos
