// Building code tables from their lines, reading values with them, and reading the lines of a
// Tables segment (T.88 B.2, B.3, B.4).
#include "quirelet/jbig2/huffman_table.hpp"

#include <limits>

#include "huffman_code_tree.hpp"
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {
namespace {}  // namespace

// Builds the node tree and freezes it in a shared, constant table, translating build faults into
// Huffman errors. Lines without any prefix length still give a table, but it holds only the root,
// so decoding a bit with it fails with InvalidCode.
Jbig2Result<SharedHuffmanTable> HuffmanTable::build(std::span<const HuffmanLine> lines) {
  detail::TreeBuildResult built = detail::build_code_tree(lines);
  switch (built.fault) {
    case detail::TreeBuildFault::None: break;
    case detail::TreeBuildFault::Malformed: return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
    case detail::TreeBuildFault::PrefixCollision: return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::PrefixClash);
    case detail::TreeBuildFault::PrefixTooLong: return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::PrefixTooLong);
  }
  return std::make_shared<const HuffmanTable>(std::move(built.nodes));
}

// Follows one bit per tree level to a leaf, then reads that leaf's offset bits. Running out of
// data inside the prefix returns the reader's own error, but inside the offset it becomes
// InvalidCode.
Jbig2Result<HuffmanValue> HuffmanTable::decode(Jbig2Reader& reader) const {
  std::uint32_t index = 0;
  while (!nodes_[index].leaf) {
    const auto bit = reader.read_bit();
    if (!bit) return std::unexpected(bit.error());
    index = nodes_[index].child[*bit];
    // The root is never a child, so 0 marks a missing one.
    if (index == 0) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
  }
  const HuffmanNode& leaf = nodes_[index];
  // Out-of-band is a successful result holding no value, so callers must test for it separately
  // from an error.
  if (leaf.out_of_band) return std::nullopt;
  if (leaf.range_length > 32) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
  const auto offset = reader.read_bits(leaf.range_length);
  if (!offset) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
  const auto low = static_cast<std::uint32_t>(leaf.range_low);
  // Lower-range lines count downwards: range_low -6 with offset 3 gives -9. Unsigned arithmetic
  // makes a 32-bit offset wrap instead of overflowing.
  const std::uint32_t value = leaf.lower_range ? low - *offset : low + *offset;
  return HuffmanValue{static_cast<std::int32_t>(value)};
}

Jbig2Result<std::vector<HuffmanLine>> read_table_segment(std::span<const std::uint8_t> data) {
  // One flag byte and two 32-bit bounds make 9 bytes; this test is what allows the three reads
  // below to be dereferenced unchecked.
  if (data.size() < 9) return fail(Jbig2ErrorKind::UnexpectedEof);
  Jbig2Reader reader(data);
  const auto malformed = fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
  const std::uint8_t flags = *reader.read_u8();
  const std::int32_t low = *reader.read_i32();
  const std::int32_t high = *reader.read_i32();
  const bool has_oob = (flags & 1) != 0;
  // Both field widths are stored minus one: flags 0x42 give 2-bit prefix lengths, 5-bit range
  // lengths and no out-of-band line.
  const unsigned prefix_bits = ((flags >> 1) & 7) + 1;
  const unsigned range_bits = ((flags >> 4) & 7) + 1;

  std::vector<HuffmanLine> lines;
  // Each line starts where the last one ended. With low 0, high 16 and two range lengths of 3, the
  // lines cover 0 to 7 and 8 to 15. The 64-bit counter lets the step past the 32-bit limit be
  // detected.
  std::int64_t current = low;
  while (current < high) {
    const auto prefix = reader.read_bits(prefix_bits);
    const auto range = reader.read_bits(range_bits);
    if (!prefix || !range) return malformed;
    // From 32 bits on, the next range start always leaves the signed 32-bit range.
    if (*range >= 32) return malformed;
    lines.push_back(
        {static_cast<std::int32_t>(current), static_cast<std::uint8_t>(*prefix), static_cast<std::uint8_t>(*range)});
    current += std::int64_t{1} << *range;
    if (current > std::numeric_limits<std::int32_t>::max()) return malformed;
  }
  // The lower-range line starts at low - 1, which would overflow for the smallest integer.
  if (low == std::numeric_limits<std::int32_t>::min()) return malformed;
  const auto lower_prefix = reader.read_bits(prefix_bits);
  if (!lower_prefix) return malformed;
  // The order of lines must stay ranges, lower, upper, out-of-band, because build_code_tree gives
  // codes of equal length out in line order.
  lines.push_back({low - 1, static_cast<std::uint8_t>(*lower_prefix), 32, true, false});
  const auto upper_prefix = reader.read_bits(prefix_bits);
  if (!upper_prefix) return malformed;
  lines.push_back({high, static_cast<std::uint8_t>(*upper_prefix), 32, false, false});
  if (has_oob) {
    const auto oob_prefix = reader.read_bits(prefix_bits);
    if (!oob_prefix) return malformed;
    lines.push_back({0, static_cast<std::uint8_t>(*oob_prefix), 0, false, true});
  }
  return lines;
}

}  // namespace quirelet::jbig2
