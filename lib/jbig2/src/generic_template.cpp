// The arithmetic generic region decoding procedure (T.88 6.2.5). One loop per template and per
// AT placement (nominal or anywhere), chosen once per region. The context of each pixel is
// carried over from its left neighbour: a shift moves every template pixel one column left,
// the keep mask drops the pixels that leave the template, and only the pixels that enter it
// are read: the rightmost of each row above (from 64-bit windows over two adjacent words), the
// pixel just decoded and, in the general loops, the AT pixels.
#include <array>

#include "quirelet/jbig2/generic_region.hpp"

namespace quirelet::jbig2 {
namespace {

// A run of pixels of one row above the current one that sits contiguously in the context:
// dx from min_dx to max_dx at bits low_bit + (max_dx - dx). Its rightmost pixel enters at
// low_bit for each new pixel.
struct RowGroup {
  int dy;
  int min_dx;
  int max_dx;
  int low_bit;
};

struct Layout {
  std::uint32_t keep;
  std::array<RowGroup, 2> groups;
  int group_count;
  std::array<int, 4> at_bits;  // context bit of each AT pixel in the general loops
  int at_count;                // 0 in the nominal loops: the AT pixels move along with the shift
};

constexpr Layout kNominal[4] = {
    {0xF7EE, {RowGroup{-2, -2, 2, 11}, RowGroup{-1, -3, 3, 4}}, 2, {}, 0},
    {0x1DF6, {RowGroup{-2, -1, 2, 9}, RowGroup{-1, -2, 3, 3}}, 2, {}, 0},
    {0x037A, {RowGroup{-2, -1, 1, 7}, RowGroup{-1, -2, 2, 2}}, 2, {}, 0},
    {0x03EE, {RowGroup{-1, -3, 2, 4}, RowGroup{}}, 1, {}, 0},
};
constexpr Layout kGeneral[4] = {
    {0x63CE, {RowGroup{-2, -1, 1, 12}, RowGroup{-1, -2, 2, 5}}, 2, {4, 10, 11, 15}, 4},
    {0x1DE6, {RowGroup{-2, -1, 2, 9}, RowGroup{-1, -2, 2, 4}}, 2, {3}, 1},
    {0x0372, {RowGroup{-2, -1, 1, 7}, RowGroup{-1, -2, 1, 3}}, 2, {2}, 1},
    {0x03CE, {RowGroup{-1, -3, 1, 5}, RowGroup{}}, 1, {4}, 1},
};
constexpr std::uint32_t kTypicalPredictionContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

// Reads the 64 pixels of a row from column 32 * w on, pixel 32 * w in bit 63; pixels past the
// width read 0 whatever the padding holds.
inline std::uint64_t window64(const std::uint32_t* row, std::uint32_t stride, std::uint32_t w,
                              std::uint32_t last_mask) noexcept {
  if (row == nullptr) return 0;
  const std::uint32_t first = w + 1 == stride ? row[w] & last_mask : row[w];
  const std::uint32_t second = w + 1 < stride ? (w + 2 == stride ? row[w + 1] & last_mask : row[w + 1]) : 0U;
  return (std::uint64_t{first} << 32) | second;
}

// The context bit of the pixel of `group` that enters the template as pixel i of a word starts.
template <RowGroup group>
[[gnu::always_inline]] inline std::uint32_t entering(std::uint64_t line, std::uint32_t i) noexcept {
  return static_cast<std::uint32_t>((line >> (63 - group.max_dx - static_cast<int>(i))) & 1U) << group.low_bit;
}

template <int Template, bool Nominal>
void decode_rows(Jbig2Bitmap& target, MqDecoder& shared_decoder, std::span<std::uint8_t> states, bool tpgdon,
                 const AtPixels& at) noexcept {
  // A local copy keeps the decoder's registers in machine registers across the pixel loop.
  MqDecoder decoder = shared_decoder;
  constexpr Layout layout = Nominal ? kNominal[Template] : kGeneral[Template];
  const std::uint32_t width = target.width;
  const std::uint32_t height = target.height;
  const std::uint32_t stride = target.stride;
  const std::uint32_t last_mask = (width & 31) == 0 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> (width & 31));
  std::uint8_t* const cx = states.data();
  bool ltp = false;
  for (std::uint32_t y = 0; y < height; ++y) {
    if (!decoder.afford(std::uint64_t{width} + 1)) break;
    std::uint32_t* const row = target.row(y);
    if (tpgdon) {
      ltp = ltp != (decoder.decode(cx[kTypicalPredictionContext[Template]]) != 0);
      if (ltp) {
        if (y > 0) std::copy(row - stride, row, row);
        continue;
      }
    }
    if (width == 0) continue;
    const std::uint32_t* group_rows[2] = {nullptr, nullptr};
    for (int g = 0; g < layout.group_count; ++g) {
      const int ry = static_cast<int>(y) + layout.groups[g].dy;
      group_rows[g] = ry >= 0 ? target.row(static_cast<std::uint32_t>(ry)) : nullptr;
    }
    // The context of a virtual pixel at x = -1: the rows above as far as they reach column 0.
    std::uint32_t context = 0;
    for (int g = 0; g < layout.group_count; ++g) {
      if (group_rows[g] == nullptr) continue;
      const RowGroup& group = layout.groups[g];
      for (int dx = group.min_dx; dx <= group.max_dx; ++dx) {
        const int column = dx - 1;
        if (column < 0 || static_cast<std::uint32_t>(column) >= width) continue;
        const std::uint32_t p = (group_rows[g][column >> 5] >> (31 - (column & 31))) & 1U;
        context |= p << (group.low_bit + (group.max_dx - dx));
      }
    }
    // Rows of the AT pixels (general loops); a row outside the bitmap reads 0.
    const std::uint32_t* at_rows[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int j = 0; j < layout.at_count; ++j) {
      const std::uint32_t ry = y + static_cast<std::uint32_t>(static_cast<std::int32_t>(at[j].y));
      at_rows[j] = ry < height ? target.row(ry) : nullptr;
    }
    std::uint32_t previous = 0;
    for (std::uint32_t w = 0; w < stride; ++w) {
      std::uint64_t lines[2] = {0, 0};
      for (int g = 0; g < layout.group_count; ++g) lines[g] = window64(group_rows[g], stride, w, last_mask);
      const std::uint32_t count = width - w * 32 < 32 ? width - w * 32 : 32;
      std::uint32_t out = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        context = ((context << 1) & layout.keep) | previous | entering<layout.groups[0]>(lines[0], i);
        if constexpr (layout.group_count > 1) context |= entering<layout.groups[1]>(lines[1], i);
        if constexpr (!Nominal) {
          const std::uint32_t x = w * 32 + i;
          for (int j = 0; j < layout.at_count; ++j) {
            const std::uint32_t ax = x + static_cast<std::uint32_t>(static_cast<std::int32_t>(at[j].x));
            if (at_rows[j] != nullptr && ax < width) {
              context |= ((at_rows[j][ax >> 5] >> (31 - (ax & 31))) & 1U) << layout.at_bits[j];
            }
          }
        }
        previous = decoder.decode(cx[context]);
        if (previous != 0) {
          out |= 0x80000000U >> i;
          // The general loops may read the current row through an AT pixel.
          if constexpr (!Nominal) row[w] |= 0x80000000U >> i;
        }
      }
      row[w] |= out;
    }
  }
  shared_decoder = decoder;
}

template <int Template>
void decode_template(Jbig2Bitmap& target, MqDecoder& decoder, std::span<std::uint8_t> states, bool tpgdon,
                     const AtPixels& at) noexcept {
  const AtPixels nominal = nominal_at_pixels(Template);
  const bool is_nominal = Template == 0 ? at == nominal : at[0] == nominal[0];
  if (is_nominal) {
    decode_rows<Template, true>(target, decoder, states, tpgdon, at);
  } else {
    decode_rows<Template, false>(target, decoder, states, tpgdon, at);
  }
}

}  // namespace

void decode_generic_arith(Jbig2Bitmap& target, MqDecoder& decoder, std::span<std::uint8_t> states,
                          std::uint8_t gb_template, bool tpgdon, const AtPixels& at_pixels) noexcept {
  if (target.height == 0) return;
  switch (gb_template) {
    case 1: decode_template<1>(target, decoder, states, tpgdon, at_pixels); break;
    case 2: decode_template<2>(target, decoder, states, tpgdon, at_pixels); break;
    case 3: decode_template<3>(target, decoder, states, tpgdon, at_pixels); break;
    default: decode_template<0>(target, decoder, states, tpgdon, at_pixels); break;
  }
}

}  // namespace quirelet::jbig2
