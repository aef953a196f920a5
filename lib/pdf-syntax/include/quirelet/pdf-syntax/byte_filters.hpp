#pragma once
// The byte-oriented filters of the renderer's filter chain, over plain bytes. Each gives the
// decoded bytes, or nothing when the data is malformed in a way the filter refuses; none of
// them ever writes more than its limit, and ASCIIHex and ASCII85 cannot grow their input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax {

// The LZW string table: the 256 one-byte strings, the reserved clear (256) and end (257)
// entries, then the strings the data defines, never more than 4096 entries. The strings
// live in one arena, so adding one copies its bytes but allocates only as the arena grows.
class LzwTable {
 public:
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::uint32_t kClear = 256;
  static constexpr std::uint32_t kEnd = 257;

  LzwTable();
  // Back to the 258 initial entries; keeps the arena's capacity.
  void reset();
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  // The string of `code`, or nothing for a reserved entry or a code past the end.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> entry(std::uint32_t code) const noexcept;

 private:
  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // 0 only for the two reserved entries
  };
  friend std::optional<std::span<const std::uint8_t>> lzw_table_add(LzwTable&, std::uint32_t, std::uint8_t);

  std::vector<Entry> entries_;
  std::vector<std::uint8_t> arena_;
};

// Appends the string of `previous` followed by `byte` and gives a view of it, valid until the
// table next changes. Nothing, and no entry, when `previous` names no string or when the table
// already holds 4096 entries.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> lzw_table_add(LzwTable& table, std::uint32_t previous,
                                                                         std::uint8_t byte);

// LZWDecode: 9- to 12-bit codes, most significant bit first; with `early_change` set the
// code width grows one code sooner. Output reaching `limit` ends decoding, cut at the limit.
// Nothing for a code beyond the next table entry (or equal to it with no previous code).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_lzw(std::span<const std::uint8_t> data, bool early_change,
                                                                  std::uint64_t limit);

// Characters "!" to "u" collected for one ASCII85 group.
struct Ascii85Group {
  std::array<std::uint8_t, 5> chars{};
  std::uint8_t count = 0;
};

// Converts the group: none gives nothing, two to five characters (the missing ones taken as
// "u") give one byte fewer than the characters, appended to `out`, and empty the group. A
// lone character, or a value above 2^32 - 1, fails and leaves `out` and the group as they were.
[[nodiscard]] bool flush_ascii85_group(Ascii85Group& group, std::vector<std::uint8_t>& out);

// ASCII85Decode: white space skipped, "z" for four zero bytes, "~" ends the data; the end of
// the input ends it too. Nothing on any other byte or on a group that fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_ascii85(std::span<const std::uint8_t> data);

// ASCIIHexDecode up to the first ">": white space skipped, a lone last digit padded with 0.
// Nothing on a byte that is neither.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_ascii_hex(std::span<const std::uint8_t> data);

// RunLengthDecode. The end-of-data byte 128 is required unless the limit or a literal run that
// runs past the data ends decoding first; a repeat with no byte to repeat fails too.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_run_length(std::span<const std::uint8_t> data,
                                                                         std::uint64_t limit);

}  // namespace quirelet::pdf_syntax
