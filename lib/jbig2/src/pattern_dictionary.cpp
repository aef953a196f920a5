// Pattern dictionaries (T.88 6.7): one collective bitmap cut into GRAYMAX + 1 patterns.
#include "quirelet/jbig2/pattern_dictionary.hpp"

#include "quirelet/jbig2/generic_region.hpp"
#include "quirelet/jbig2/mmr.hpp"
#include "quirelet/jbig2/reader.hpp"
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr std::size_t kHeaderSize = 7;

// For every pattern, shift and row: the row shifted right by the shift, and the bits that
// fall out on the right, so a pattern lands at any bit offset with two word operations.
std::vector<std::uint32_t> preshift_rows(const std::vector<Jbig2Bitmap>& patterns, std::uint32_t height) {
  std::vector<std::uint32_t> table;
  table.reserve(patterns.size() * height * 64);
  for (const Jbig2Bitmap& pattern : patterns) {
    for (std::uint32_t shift = 0; shift < 32; ++shift) {
      for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint32_t row = pattern.row(r)[0];
        table.push_back(row >> shift);
        table.push_back(shift == 0 ? 0 : row << (32 - shift));
      }
    }
  }
  return table;
}

}  // namespace

Jbig2Result<PatternDictionary> decode_pattern_dictionary(std::span<const std::uint8_t> data,
                                                         std::vector<std::uint8_t>& context_buffer) {
  if (data.size() < kHeaderSize || data[1] == 0 || data[2] == 0) return fail(Jbig2ErrorKind::UnexpectedEof);
  Jbig2Reader reader(data);
  const std::uint8_t flags = *reader.read_u8();
  const std::uint32_t width = *reader.read_u8();
  const std::uint32_t height = *reader.read_u8();
  const std::uint32_t gray_max = *reader.read_u32();
  const bool mmr = (flags & 1) != 0;
  const auto gb_template = static_cast<std::uint8_t>((flags >> 1) & 3);
  if (gray_max == 0xFFFFFFFF) return fail(Jbig2ErrorKind::LimitError, 0);
  const std::uint64_t count = std::uint64_t{gray_max} + 1;
  const std::uint64_t collective_width = count * width;
  if (collective_width >= kMaxBitmapSide) return fail(Jbig2ErrorKind::LimitError, 0);

  auto collective = Jbig2Bitmap::create(static_cast<std::uint32_t>(collective_width), height);
  if (!collective) return std::unexpected(collective.error());
  const std::span<const std::uint8_t> coded = data.subspan(kHeaderSize);
  if (mmr) {
    const auto decoded = decode_mmr_bitmap(*collective, coded);
    if (!decoded) return std::unexpected(decoded.error());
  } else {
    MqDecoder decoder(coded);
    context_buffer.assign(generic_context_count(gb_template), 0);
    // T.88 6.7.5: the first AT pixel sits one pattern to the left, up to 255 pixels: wider than a
    // signed byte.
    AtPixels at{};
    at[0] = {-static_cast<std::int32_t>(width), 0};
    if (gb_template == 0) {
      at[1] = {-3, -1};
      at[2] = {2, -2};
      at[3] = {-2, -2};
    }
    decode_generic_arith(*collective, decoder, context_buffer, gb_template, false, at);
  }

  PatternDictionary dictionary;
  dictionary.pattern_width = width;
  dictionary.pattern_height = height;
  dictionary.patterns.reserve(count);
  for (std::uint64_t g = 0; g < count; ++g) {
    auto pattern = Jbig2Bitmap::create(width, height);
    if (!pattern) return std::unexpected(pattern.error());
    // Placing the collective bitmap one pattern further left each time copies pattern g.
    pattern->combine(*collective, -static_cast<std::int32_t>(g * width), 0, CombinationOperator::Or);
    dictionary.patterns.push_back(std::move(*pattern));
  }
  if (width <= 32 && height <= 32 && count * height * 64 <= kMaxPreshiftedWords) {
    dictionary.preshifted_rows = preshift_rows(dictionary.patterns, height);
  }
  return dictionary;
}

}  // namespace quirelet::jbig2
