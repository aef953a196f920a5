/*
 * Reads the fields that region segments share and prepares the decoder's inputs: adaptive template
 * (AT) pixels and zeroed context states. Reader errors are passed on unchanged, and values are
 * checked once their bytes have been read.
 */
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {

Jbig2Result<RegionSegmentInfo> read_region_segment_info(Jbig2Reader& reader) noexcept {
  RegionSegmentInfo info;
  const auto width = reader.read_u32();
  if (!width) return std::unexpected(width.error());
  const auto height = reader.read_u32();
  if (!height) return std::unexpected(height.error());
  const auto x = reader.read_u32();
  if (!x) return std::unexpected(x.error());
  const auto y = reader.read_u32();
  if (!y) return std::unexpected(y.error());
  const auto flags = reader.read_u8();
  if (!flags) return std::unexpected(flags.error());
  // Bits 4 to 7 must be clear and the operator must be 0 to 4. Flags of 0x0A pass with operator 2
  // and the colour bit set, while 0x05 fails.
  if (*flags >= 16 || (*flags & 7) >= 5) return fail(Jbig2ErrorKind::RegionError, RegionDetail::InvalidFlags);
  info.width = *width;
  info.height = *height;
  info.x = *x;
  info.y = *y;
  info.external_operator = static_cast<CombinationOperator>(*flags & 7);
  info.colour_extension = (*flags & 8) != 0;
  return info;
}

Jbig2Result<AtPixels> read_at_pixels(Jbig2Reader& reader, std::uint8_t gb_template) noexcept {
  AtPixels pixels{};
  const int count = gb_template == 0 ? 4 : 1;
  for (int i = 0; i < count; ++i) {
    const auto x = reader.read_i8();
    if (!x) return std::unexpected(x.error());
    const auto y = reader.read_i8();
    if (!y) return std::unexpected(y.error());
    pixels[static_cast<std::size_t>(i)] = AtPixel{*x, *y};
  }
  // Checked after the whole field is read so that short data reports the shortage first.
  for (int i = 0; i < count; ++i) {
    const AtPixel p = pixels[static_cast<std::size_t>(i)];
    // An AT pixel must already be decoded: in a row above, or to the left in the same row. So (3,
    // -1) and (-1, 0) pass, but (0, 0) fails.
    if (p.y > 0 || (p.y == 0 && p.x >= 0)) return fail(Jbig2ErrorKind::TemplateError, TemplateDetail::InvalidAtPixel);
  }
  return pixels;
}

Jbig2Result<RefinementAtPixels> read_refinement_at_pixels(Jbig2Reader& reader) noexcept {
  const auto field = reader.read_bytes(4);
  if (!field) return std::unexpected(field.error());
  // Going through int8_t keeps the sign: 0xFF becomes -1, not 255.
  const auto v = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::int8_t>((*field)[i])); };
  return RefinementAtPixels{AtPixel{v(0), v(1)}, AtPixel{v(2), v(3)}};
}

AtPixels nominal_at_pixels(std::uint8_t gb_template) noexcept {
  switch (gb_template) {
    case 1: return {AtPixel{3, -1}};
    case 2:
    case 3: return {AtPixel{2, -1}};
    default: return {AtPixel{3, -1}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}};
  }
}

std::span<std::uint8_t> reset_context_states(std::vector<std::uint8_t>& buffer, std::size_t count) {
  // Every state returns to zero, even when the buffer held another region's states. The returned
  // span is valid only until the buffer is next resized.
  buffer.assign(count, 0);
  return buffer;
}

}  // namespace quirelet::jbig2
