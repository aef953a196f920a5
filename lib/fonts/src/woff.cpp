/*
 * Unpacks a WOFF file into the plain sfnt font it wraps. decode_woff checks the header, has
 * read_directory validate the table entries and sort them by tag, then unpacks each table and
 * compares its checksum while writing the new directory. The whole-font adjustment in the head
 * table is computed last, over the finished output. The first failure ends the work with a
 * WoffError, and no partial font is returned.
 */
#include "quirelet/fonts/woff.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace quirelet::fonts {
namespace {

// A WOFF entry is five 32-bit fields and an sfnt entry four. With 10 tables the WOFF directory
// ends at 44 + 200 = 244, and the sfnt one at 12 + 160 = 172.
constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kWoffEntrySize = 20;
constexpr std::size_t kSfntHeaderSize = 12;
constexpr std::size_t kSfntEntrySize = 16;
// Deflate cannot expand data by more than about 1032:1; a table that claims more is a lie that
// would only make us allocate.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint32_t kHeadTag = 0x68656164;  // "head"
// The 32-bit words of a complete font, its adjustment included, must add up to this value modulo
// 2^32.
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;

// Does no bounds check, so callers must know that four bytes are there. Each byte is widened first
// because shifting a promoted int by 24 could reach its sign bit.
std::uint32_t read_u32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
         data[at + 3];
}
std::uint16_t read_u16(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}
void write_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 24);
  out[at + 1] = static_cast<std::uint8_t>(value >> 16);
  out[at + 2] = static_cast<std::uint8_t>(value >> 8);
  out[at + 3] = static_cast<std::uint8_t>(value);
}
void write_u16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}
// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. Working in 64 bits keeps lengths
// near 2^32 from wrapping to zero.
std::uint64_t padded(std::uint64_t length) {
  return (length + 3) & ~std::uint64_t{3};
}

// The fields stand in the order of the file, which the brace initialisation in read_directory
// relies on. Equal lengths mean the table is stored uncompressed.
struct TableEntry {
  std::uint32_t tag;
  std::uint32_t offset;
  std::uint32_t compressed_length;
  std::uint32_t length;
  std::uint32_t checksum;
};

// Returns the entries in tag order, with offsets and lengths proven to lie inside the file, so
// that unpack_table can slice without checking again.
std::expected<std::vector<TableEntry>, WoffError> read_directory(std::span<const std::uint8_t> woff,
                                                                 std::uint16_t count) {
  const std::uint64_t directory_end = kHeaderSize + std::uint64_t{count} * kWoffEntrySize;
  if (directory_end > woff.size()) return std::unexpected(WoffError::BadHeader);
  std::vector<TableEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kWoffEntrySize;
    TableEntry entry{read_u32(woff, at), read_u32(woff, at + 4), read_u32(woff, at + 8), read_u32(woff, at + 12),
                     read_u32(woff, at + 16)};
    // Summed in 64 bits, since two 32-bit fields could wrap and pass the size test.
    const std::uint64_t end = std::uint64_t{entry.offset} + entry.compressed_length;
    // Tables must be aligned to four bytes, lie after the directory and not be longer stored than
    // unpacked. A table compressed to 100 bytes may claim at most 103200.
    if (entry.offset % 4 != 0 || entry.offset < directory_end || end > woff.size() ||
        entry.compressed_length > entry.length ||
        (entry.compressed_length < entry.length &&
         entry.length > std::uint64_t{entry.compressed_length} * kMaxInflateRatio)) {
      return std::unexpected(WoffError::BadTable);
    }
    entries.push_back(entry);
  }
  // Tags must be unique and the stored tables must not share bytes.
  std::ranges::sort(entries, {}, &TableEntry::tag);
  if (std::ranges::adjacent_find(entries, {}, &TableEntry::tag) != entries.end()) {
    return std::unexpected(WoffError::BadTable);
  }
  // Sorts a copy, because the caller needs `entries` to stay in tag order.
  std::vector<TableEntry> by_offset = entries;
  std::ranges::sort(by_offset, {}, &TableEntry::offset);
  for (std::size_t i = 1; i < by_offset.size(); ++i) {
    // In offset order it is enough to compare neighbours. A table may begin exactly where the one
    // before it ends.
    if (std::uint64_t{by_offset[i - 1].offset} + by_offset[i - 1].compressed_length > by_offset[i].offset) {
      return std::unexpected(WoffError::BadTable);
    }
  }
  return entries;
}

// Inflates (or copies) one table into `out` at `at`.
std::expected<void, WoffError> unpack_table(std::span<const std::uint8_t> woff, const TableEntry& entry,
                                            std::vector<std::uint8_t>& out, std::size_t at) {
  const auto stored = woff.subspan(entry.offset, entry.compressed_length);
  if (entry.compressed_length == entry.length) {
    std::ranges::copy(stored, out.begin() + static_cast<std::ptrdiff_t>(at));
    return {};
  }
  // zlib takes this as the room available and gives back the bytes written. A table that inflates
  // to more than its stated length fails in the call, and one that inflates to less is caught by
  // the comparison.
  uLongf produced = entry.length;
  if (::uncompress(out.data() + at, &produced, stored.data(), stored.size()) != Z_OK || produced != entry.length) {
    return std::unexpected(WoffError::Decompression);
  }
  return {};
}

}  // namespace

std::string_view message(WoffError error) noexcept {
  switch (error) {
    case WoffError::NotWoff: return "not a WOFF file";
    case WoffError::BadHeader: return "the WOFF header does not match the file";
    case WoffError::BadTable: return "a WOFF table entry is out of place";
    case WoffError::Decompression: return "a WOFF table does not inflate to its stated length";
    case WoffError::ChecksumMismatch: return "a WOFF table does not match its checksum";
  }
  return "unknown WOFF error";
}

// Adds big-endian words modulo 2^32 and counts a short tail as if filled with zeros. The bytes 00
// 00 00 01 02 give 1 + 0x02000000 = 0x02000001. Without a tail the last word adds nothing.
std::uint32_t sfnt_checksum(std::span<const std::uint8_t> table) noexcept {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 4 <= table.size(); i += 4) sum += read_u32(table, i);
  std::array<std::uint8_t, 4> last{};
  std::copy(table.begin() + static_cast<std::ptrdiff_t>(i), table.end(), last.begin());
  return sum + read_u32(last, 0);
}

std::expected<std::vector<std::uint8_t>, WoffError> decode_woff(std::span<const std::uint8_t> woff) {
  // The size test comes first so that the fixed header reads below stay in bounds.
  if (woff.size() < kHeaderSize || read_u32(woff, 0) != 0x774F4646) return std::unexpected(WoffError::NotWoff);
  const std::uint32_t flavor = read_u32(woff, 4);
  const std::uint16_t count = read_u16(woff, 12);
  const std::uint32_t total_size = read_u32(woff, 16);
  // The stated file length must match exactly, the reserved field must be zero, and the unpacked
  // size is capped before anything is allocated from it.
  if (read_u32(woff, 8) != woff.size() || count == 0 || read_u16(woff, 14) != 0 || total_size > kMaxSfntSize) {
    return std::unexpected(WoffError::BadHeader);
  }
  auto entries = read_directory(woff, count);
  if (!entries) return std::unexpected(entries.error());

  std::uint64_t size = kSfntHeaderSize + std::uint64_t{count} * kSfntEntrySize;
  for (const auto& entry : *entries) size += padded(entry.length);
  // Lengths 5 and 8 need 12 + 32 + 8 + 8 = 60 bytes. Insisting on equality with the capped total
  // bounds the allocation and lets the 32-bit table offsets hold each position.
  if (size != total_size) return std::unexpected(WoffError::BadHeader);

  // The zero fill also supplies the padding between tables, which is never written later.
  std::vector<std::uint8_t> out(size, 0);
  // These are the binary search fields of the sfnt header. For 10 tables the power is 8, giving
  // 128, 3 and 32. The count is known not to be zero, so the power is at least 1.
  const auto power = std::bit_floor(count);
  write_u32(out, 0, flavor);
  write_u16(out, 4, count);
  write_u16(out, 6, static_cast<std::uint16_t>(power * 16));
  write_u16(out, 8, static_cast<std::uint16_t>(std::countr_zero(power)));
  write_u16(out, 10, static_cast<std::uint16_t>((count - power) * 16));

  std::size_t at = kSfntHeaderSize + std::size_t{count} * kSfntEntrySize;
  std::optional<std::size_t> head_at;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const auto& entry = (*entries)[i];
    if (auto unpacked = unpack_table(woff, entry, out, at); !unpacked) return std::unexpected(unpacked.error());
    // The adjustment occupies bytes 8 to 11, so a shorter head table has none to clear.
    const bool is_head = entry.tag == kHeadTag && entry.length >= 12;
    // The head checksum is taken with its checkSumAdjustment counted as zero.
    if (is_head) {
      write_u32(out, at + 8, 0);
      head_at = at;
    }
    if (sfnt_checksum(std::span(out).subspan(at, entry.length)) != entry.checksum) {
      return std::unexpected(WoffError::ChecksumMismatch);
    }
    // The entries come sorted by tag, so the records end up in the ascending order that sfnt
    // readers search.
    const std::size_t record = kSfntHeaderSize + i * kSfntEntrySize;
    write_u32(out, record, entry.tag);
    write_u32(out, record + 4, entry.checksum);
    write_u32(out, record + 8, static_cast<std::uint32_t>(at));
    write_u32(out, record + 12, entry.length);
    at += padded(entry.length);
  }
  // Has to wait until the directory and all tables are written, because the sum covers them all.
  // The field still holds the zero set in the loop, so adding the difference brings the whole font
  // to the magic value.
  if (head_at) write_u32(out, *head_at + 8, kChecksumMagic - sfnt_checksum(out));
  return out;
}

}  // namespace quirelet::fonts
