/*
 * Turns a generic region segment into a positioned bitmap in two steps. Parsing reads the region
 * info, the flags and, for arithmetic coding, the AT pixels, and leaves the rest as coded data.
 * Decoding then sends that data to the MMR or the arithmetic decoder, and the segment entry point
 * wraps this with bitmap creation and placement.
 */
#include "quirelet/jbig2/generic_region.hpp"

#include "quirelet/jbig2/mmr.hpp"

namespace quirelet::jbig2 {

Jbig2Result<GenericRegionHeader> parse_generic_region_header(std::span<const std::uint8_t> data,
                                                             bool length_unknown) noexcept {
  Jbig2Reader reader(data);
  GenericRegionHeader header;
  const auto region = read_region_segment_info(reader);
  if (!region) return std::unexpected(region.error());
  header.region = *region;
  const auto flags = reader.read_u8();
  if (!flags) return std::unexpected(flags.error());
  header.mmr = (*flags & 1) != 0;
  // Flags 0x0A, for example, give arithmetic coding, template 1 and typical prediction on.
  header.gb_template = static_cast<std::uint8_t>((*flags >> 1) & 3);
  header.tpgdon = (*flags & 8) != 0;
  if (!header.mmr) {
    const auto at = read_at_pixels(reader, header.gb_template);
    if (!at) return std::unexpected(at.error());
    header.at_pixels = *at;
  }
  // Taken only after the AT pixels, since reading them advances the reader to the coded data.
  header.data = reader.rest();
  if (length_unknown) {
    if (header.data.size() < 4) return fail(Jbig2ErrorKind::UnexpectedEof);
    const auto tail = header.data.last(4);
    // The last four bytes hold the real row count, big-endian: 00 00 01 2C is 300 rows. It may
    // shrink the declared height but not raise it.
    const std::uint32_t rows =
        (std::uint32_t{tail[0]} << 24) | (std::uint32_t{tail[1]} << 16) | (std::uint32_t{tail[2]} << 8) | tail[3];
    if (rows > header.region.height) return fail(Jbig2ErrorKind::RegionError, RegionDetail::RowCountTooLarge);
    header.region.height = rows;
    header.data = header.data.first(header.data.size() - 4);
  }
  return header;
}

// The arithmetic path only ORs in 1 pixels, so `target` must arrive zeroed.
Jbig2Result<void> decode_generic_region(const GenericRegionHeader& header, Jbig2Bitmap& target,
                                        std::vector<std::uint8_t>& context_buffer) {
  if (header.mmr) {
    const auto used = decode_mmr_bitmap(target, header.data);
    if (!used) return std::unexpected(used.error());
    return {};
  }
  MqDecoder decoder(header.data);
  const auto states = reset_context_states(context_buffer, generic_context_count(header.gb_template));
  decode_generic_arith(target, decoder, states, header.gb_template, header.tpgdon, header.at_pixels);
  return {};
}

Jbig2Result<DecodedRegion> decode_generic_region_segment(const GenericRegionHeader& header,
                                                         std::vector<std::uint8_t>& context_buffer) {
  auto bitmap = Jbig2Bitmap::create(header.region.width, header.region.height);
  if (!bitmap) return std::unexpected(bitmap.error());
  if (auto decoded = decode_generic_region(header, *bitmap, context_buffer); !decoded) {
    return std::unexpected(decoded.error());
  }
  // Offsets wrap to signed, so 0xFFFFFFFF becomes -1.
  bitmap->x = static_cast<std::int32_t>(header.region.x);
  bitmap->y = static_cast<std::int32_t>(header.region.y);
  return DecodedRegion{std::move(*bitmap), header.region.external_operator};
}

}  // namespace quirelet::jbig2
