// Fuzz target for the WOFF decoder: any input either fails with an error or gives a font
// program whose size the header promised, whose table directory lies inside it and whose
// whole-file checksum is the sfnt magic value when it has a head table.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/fonts/woff.hpp"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::uint32_t read_u32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
         data[at + 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const auto sfnt = quirelet::fonts::decode_woff(input);
  if (!sfnt) {
    check(!quirelet::fonts::message(sfnt.error()).empty());
    return 0;
  }
  check(sfnt->size() == read_u32(input, 16));
  const std::size_t count = std::size_t{(*sfnt)[4]} << 8 | (*sfnt)[5];
  check(12 + 16 * count <= sfnt->size());
  bool has_head = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::uint64_t end = std::uint64_t{read_u32(*sfnt, record + 8)} + read_u32(*sfnt, record + 12);
    check(end <= sfnt->size());
    has_head = has_head || (read_u32(*sfnt, record) == 0x68656164 && read_u32(*sfnt, record + 12) >= 12);
  }
  if (has_head) check(quirelet::fonts::sfnt_checksum(*sfnt) == 0xB1B0AFBA);
  return 0;
}
