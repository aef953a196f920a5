/*
 * Looks up one table of a font file by tag through bounds-checked big-endian reads, and returns it
 * as a view that is valid only while the caller's buffer lives.
 */
#include "sfnt_tables.hpp"

#include <cstring>

namespace quirelet::pdf_interpret {

// Reads 0 when two bytes do not fit. Comparing the bytes left, rather than at + 2, cannot wrap for
// a huge offset.
std::uint16_t read_u16be(std::span<const std::uint8_t> data, std::size_t at) noexcept {
  if (at > data.size() || data.size() - at < 2) return 0;
  return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

std::uint32_t read_u32be(std::span<const std::uint8_t> data, std::size_t at) noexcept {
  if (at > data.size() || data.size() - at < 4) return 0;
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
         data[at + 3];
}

std::optional<std::span<const std::uint8_t>> find_sfnt_table(std::span<const std::uint8_t> file,
                                                             std::uint32_t face_index, std::string_view tag) noexcept {
  if (tag.size() != 4 || file.size() < 12) return std::nullopt;
  std::size_t directory = 0;
  if (std::memcmp(file.data(), "ttcf", 4) == 0) {
    if (face_index >= read_u32be(file, 8)) return std::nullopt;
    // Face offsets follow a 12-byte header, four bytes each, so face 2 has its entry at byte 20.
    const std::size_t entry = 12 + std::size_t{4} * face_index;
    if (entry + 4 > file.size()) return std::nullopt;
    directory = read_u32be(file, entry);
  } else if (face_index != 0) {
    return std::nullopt;
  }
  // A directory offset past the end gives a count of 0, so the loop is skipped and nothing is
  // returned.
  const std::size_t count = read_u16be(file, directory + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + 16 * i;
    if (record > file.size() || file.size() - record < 16) return std::nullopt;
    if (std::memcmp(file.data() + record, tag.data(), 4) != 0) continue;
    const std::size_t offset = read_u32be(file, record + 8);
    const std::size_t length = read_u32be(file, record + 12);
    // Table offsets count from the start of the file, also for a collection member, so directory
    // is not added.
    if (offset > file.size() || file.size() - offset < length) return std::nullopt;
    return file.subspan(offset, length);
  }
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
