/*
 * Parses a refinement region segment and decodes it against a reference bitmap. The parsed header
 * supplies the template, the AT pixels and the coded data to the decoder, which writes into a
 * bitmap of the caller's or, for a whole segment, into a new one that is returned with its page
 * position and operator.
 */
#include "quirelet/jbig2/refinement_region.hpp"

namespace quirelet::jbig2 {

Jbig2Result<RefinementRegionHeader> parse_refinement_region_header(std::span<const std::uint8_t> data) noexcept {
  Jbig2Reader reader(data);
  RefinementRegionHeader header;
  const auto region = read_region_segment_info(reader);
  if (!region) return std::unexpected(region.error());
  header.region = *region;
  const auto flags = reader.read_u8();
  if (!flags) return std::unexpected(flags.error());
  header.gr_template = static_cast<std::uint8_t>(*flags & 1);
  header.tpgron = (*flags & 2) != 0;
  // Only template 0 carries the four AT bytes; reading them for template 1 would swallow the start
  // of the coded data.
  if (header.gr_template == 0) {
    const auto at = read_refinement_at_pixels(reader);
    if (!at) return std::unexpected(at.error());
    header.at_pixels = *at;
  }
  header.data = reader.rest();
  return header;
}

Jbig2Result<void> decode_refinement_region(const RefinementRegionHeader& header, const Jbig2Bitmap& reference,
                                           Jbig2Bitmap& target, std::vector<std::uint8_t>& context_buffer) {
  // The region may be smaller than the reference, but not wider or taller.
  if (header.region.width > reference.width || header.region.height > reference.height) {
    return fail(Jbig2ErrorKind::RegionError, 1);
  }
  // Coordinates above 0x7FFFFFFF turn negative in this cast and are rejected below.
  const auto region_x = static_cast<std::int32_t>(header.region.x);
  const auto region_y = static_cast<std::int32_t>(header.region.y);
  if (reference.x < 0 || reference.y < 0 || region_x < 0 || region_y < 0) return fail(Jbig2ErrorKind::LimitError, 3);
  // Both sides are non-negative 32-bit values, so the differences cannot overflow.
  const std::int32_t dx = reference.x - region_x;
  // A reference at y 10 and a region at y 30 give dy = -20.
  const std::int32_t dy = reference.y - region_y;
  MqDecoder decoder(header.data);
  // The states live in context_buffer, so it must not be resized until decoding ends.
  const auto states = reset_context_states(context_buffer, refinement_context_count(header.gr_template));
  decode_generic_refinement(decoder, states, target, reference, dx, dy, header.gr_template, header.at_pixels,
                            header.tpgron);
  return {};
}

Jbig2Result<DecodedRegion> decode_refinement_region_segment(const RefinementRegionHeader& header,
                                                            const Jbig2Bitmap& reference,
                                                            std::vector<std::uint8_t>& context_buffer) {
  auto bitmap = Jbig2Bitmap::create(header.region.width, header.region.height);
  if (!bitmap) return std::unexpected(bitmap.error());
  if (auto decoded = decode_refinement_region(header, reference, *bitmap, context_buffer); !decoded) {
    return std::unexpected(decoded.error());
  }
  // These casts stay non-negative, since the decode above has already refused larger coordinates.
  // place_on_page takes the position from the bitmap, so it must be set here.
  bitmap->x = static_cast<std::int32_t>(header.region.x);
  bitmap->y = static_cast<std::int32_t>(header.region.y);
  return DecodedRegion{std::move(*bitmap), header.region.external_operator};
}

}  // namespace quirelet::jbig2
