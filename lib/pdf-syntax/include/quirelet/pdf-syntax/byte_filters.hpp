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
