// The data header of a text region segment (T.88 7.4.3.1) and its run-length coded symbol
// ID table (T.88 7.4.3.1.7).
#include <array>
#include <vector>

#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr unsigned kRunCodeCount = 35;

// Reads `count` bits for a code length field; running out is a malformed table.
Jbig2Result<std::uint32_t> table_bits(Jbig2Reader& reader, unsigned count) {
  // Every field of the symbol ID table goes through here, so a table cut short reports a Huffman
  // error and not an end of data.
  const auto bits = reader.read_bits(count);
  if (!bits) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
  return *bits;
}

// The code lengths of SBNUMSYMS symbols, coded with the run-code table.
Jbig2Result<std::vector<std::uint8_t>> read_symbol_code_lengths(Jbig2Reader& reader, const HuffmanTable& run_codes,
                                                                std::uint32_t sbnumsyms) {
  std::vector<std::uint8_t> lengths;
  lengths.reserve(sbnumsyms);
  // Each pass adds at least one length, and the check before the insert keeps the vector from
  // growing past sbnumsyms. The loop therefore ends with exactly that many, and the subtraction in
  // that check cannot wrap. With sbnumsyms 0 no bit is read.
  while (lengths.size() < sbnumsyms) {
    const auto run_code = run_codes.decode(reader);
    if (!run_code) return std::unexpected(run_code.error());
    if (!*run_code) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
    const std::int32_t code = **run_code;
    std::uint8_t length = 0;
    std::uint32_t repeat = 1;
    if (code >= 0 && code <= 31) {
      length = static_cast<std::uint8_t>(code);
    } else if (code == 32) {
      if (lengths.empty()) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
      const auto extra = table_bits(reader, 2);
      if (!extra) return std::unexpected(extra.error());
      length = lengths.back();
      // Two extra bits give 3 to 6 copies: after a length of 5, code 32 with extra bits 10 appends
      // 2 + 3 = 5 more fives.
      repeat = *extra + 3;
    } else if (code == 33) {
      const auto extra = table_bits(reader, 3);
      if (!extra) return std::unexpected(extra.error());
      // The length is still 0 here, so this adds 3 to 10 zero lengths; code 34 carries on from
      // there with 11 to 138.
      repeat = *extra + 3;
    } else if (code == 34) {
      const auto extra = table_bits(reader, 7);
      if (!extra) return std::unexpected(extra.error());
      repeat = *extra + 11;
    } else {
      return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
    }
    // A run may end exactly at the last symbol but not pass it: with 10 symbols and 8 lengths
    // read, a repeat of 3 fails.
    if (repeat > sbnumsyms - lengths.size()) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
    lengths.insert(lengths.end(), repeat, length);
  }
  return lengths;
}

}  // namespace

// Works in two stages: 35 four-bit prefix lengths build a temporary table, that table decodes the
// code length of each symbol, and those lengths build the table returned. Line i stores the value
// i, so decoding a symbol ID yields the symbol's index directly.
Jbig2Result<SharedHuffmanTable> read_symbol_id_table(Jbig2Reader& reader, std::uint32_t sbnumsyms) {
  std::array<HuffmanLine, kRunCodeCount> run_code_lines{};
  for (unsigned i = 0; i < kRunCodeCount; ++i) {
    const auto prefix_length = table_bits(reader, 4);
    if (!prefix_length) return std::unexpected(prefix_length.error());
    run_code_lines[i] = {static_cast<std::int32_t>(i), static_cast<std::uint8_t>(*prefix_length), 0};
  }
  const auto run_codes = HuffmanTable::build(run_code_lines);
  if (!run_codes) return std::unexpected(run_codes.error());

  const auto lengths = read_symbol_code_lengths(reader, **run_codes, sbnumsyms);
  if (!lengths) return std::unexpected(lengths.error());
  // The code lengths can end inside a byte, while the data after the table starts on a byte
  // boundary.
  reader.align();

  std::vector<HuffmanLine> lines(lengths->size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i] = {static_cast<std::int32_t>(i), (*lengths)[i], 0};
  }
  return HuffmanTable::build(lines);
}

Jbig2Result<TextRegionHeader> read_text_region_header(Jbig2Reader& reader, std::uint32_t sbnumsyms) {
  TextRegionHeader header;
  const auto region = read_region_segment_info(reader);
  if (!region) return std::unexpected(region.error());
  header.region = *region;

  const auto flags = reader.read_u16();
  if (!flags) return std::unexpected(flags.error());
  header.sbhuff = (*flags & 0x0001) != 0;
  header.sbrefine = (*flags & 0x0002) != 0;
  header.logsbstrips = static_cast<std::uint8_t>((*flags >> 2) & 3);
  header.refcorner = static_cast<ReferenceCorner>((*flags >> 4) & 3);
  header.transposed = (*flags & 0x0040) != 0;
  header.sbcombop = static_cast<CombinationOperator>((*flags >> 7) & 3);
  header.sbdefpixel = (*flags & 0x0200) != 0;
  const unsigned offset_bits = (*flags >> 10) & 0x1F;
  // Bits 10 to 14 hold a signed five-bit number from -16 to 15: 0x1F has its top bit set and
  // becomes 31 - 32 = -1, while 0x0F stays 15.
  header.sbdsoffset = static_cast<std::int8_t>((offset_bits & 0x10) ? static_cast<int>(offset_bits) - 32 : offset_bits);
  header.sbrtemplate = static_cast<std::uint8_t>((*flags >> 15) & 1);

  // The second flags word is present only with Huffman coding. Otherwise huffman_selections stays
  // empty, which select_text_region_tables() refuses.
  if (header.sbhuff) {
    const auto huffman_flags = reader.read_u16();
    if (!huffman_flags) return std::unexpected(huffman_flags.error());
    // Cuts one selection out of the flags word: for 0x0034, field(0, 3) is 0, field(2, 3) is 1 and
    // field(4, 3) is 3.
    const auto field = [value = *huffman_flags](unsigned shift, unsigned mask) {
      return static_cast<std::uint8_t>((value >> shift) & mask);
    };
    header.huffman_selections = TextRegionHuffmanSelections{field(0, 3), field(2, 3),  field(4, 3),  field(6, 3),
                                                            field(8, 3), field(10, 3), field(12, 3), field(14, 1)};
  }
  // These coordinates take up bytes only for refinement template 0. Reading them in any other case
  // would shift the instance count that follows.
  if (header.sbrefine && header.sbrtemplate == 0) {
    for (AtPixel& pixel : header.refinement_at_pixels) {
      const auto x = reader.read_i8();
      if (!x) return std::unexpected(x.error());
      const auto y = reader.read_i8();
      if (!y) return std::unexpected(y.error());
      pixel = {*x, *y};
    }
    header.has_refinement_at_pixels = true;
  }
  const auto instances = reader.read_u32();
  if (!instances) return std::unexpected(instances.error());
  header.sbnuminstances = *instances;

  if (header.sbhuff) {
    auto table = read_symbol_id_table(reader, sbnumsyms);
    if (!table) return std::unexpected(table.error());
    header.symbol_id_table = std::move(*table);
  }
  reader.align();
  // A position equal to size() passes, so a header may be followed by no coded data; only a
  // position beyond the end is refused before rest() is taken.
  if (reader.byte_position() > reader.size()) return fail(Jbig2ErrorKind::UnexpectedEof);
  header.coded_data = reader.rest();
  return header;
}

}  // namespace quirelet::jbig2
