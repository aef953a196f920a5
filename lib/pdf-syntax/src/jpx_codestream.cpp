#include "jpx_codestream.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

std::uint64_t read_be32(std::span<const std::uint8_t> data, std::size_t at) noexcept {
  return (std::uint64_t{data[at]} << 24) | (std::uint64_t{data[at + 1]} << 16) | (std::uint64_t{data[at + 2]} << 8) |
         data[at + 3];
}

// An SOT marker segment: the marker and its fixed length of 10. Coded data never holds it
// (a 0xFF there is always followed by a byte below 0x90), so a plain scan finds every tile
// part, also those that damaged headers hide from a marker-by-marker walk.
bool is_tile_part_header(std::span<const std::uint8_t> data, std::size_t at) noexcept {
  return data[at] == 0xFF && data[at + 1] == 0x90 && data[at + 2] == 0x00 && data[at + 3] == 0x0A;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> fit_tile_parts(std::span<const std::uint8_t> input) {
  std::optional<std::vector<std::uint8_t>> fitted;
  for (std::size_t at = 0; at + 10 <= input.size(); ++at) {
    if (!is_tile_part_header(input, at)) continue;
    if (read_be32(input, at + 6) <= input.size() - at) continue;
    if (!fitted) fitted.emplace(input.begin(), input.end());
    for (std::size_t i = 0; i < 4; ++i) (*fitted)[at + 6 + i] = 0;
  }
  return fitted;
}

}  // namespace quirelet::pdf_syntax::detail
