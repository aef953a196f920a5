// The generic refinement decoding procedure (T.88 6.3.5.6). Each pixel's context is carried
// over from its left neighbour (shift and keep mask) and only the pixels entering the template
// are read, from 64-bit windows of the target row above and the three reference rows around
// the pixel, reloaded once per 32 target pixels.
#include "quirelet/jbig2/refinement_region.hpp"

namespace quirelet::jbig2 {
namespace {

// 64 pixels of `row` of `bitmap` from column `start` on, pixel `start` in bit 63. Pixels
// outside the bitmap, padding included, read 0.
std::uint64_t window64(const Jbig2Bitmap& bitmap, std::int64_t row, std::int64_t start) noexcept {
  if (row < 0 || row >= bitmap.height || bitmap.stride == 0) return 0;
  const std::uint32_t* words = bitmap.row(static_cast<std::uint32_t>(row));
  const std::uint32_t last_mask = (bitmap.width & 31) == 0 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> (bitmap.width & 31));
  const auto word = [&](std::int64_t index) -> std::uint64_t {
    if (index < 0 || index >= bitmap.stride) return 0;
    const std::uint32_t w = words[index];
    return index + 1 == bitmap.stride ? w & last_mask : w;
  };
  const std::int64_t q = start >> 5;
  const auto s = static_cast<unsigned>(start & 31);
  const std::uint64_t high = (word(q) << 32) | word(q + 1);
  if (s == 0) return high;
  return (high << s) | (word(q + 2) >> (32 - s));
}

// Pixel x - 1 + k of a window loaded from column x0 - 1, for target column x0 + i.
inline std::uint32_t tap(std::uint64_t window, std::uint32_t i, unsigned k) noexcept {
  return static_cast<std::uint32_t>(window >> (63 - i - k)) & 1U;
}

struct Windows {
  std::uint64_t target_above;  // T(., y - 1)
  std::uint64_t ref_above;     // R(., y - 1)
  std::uint64_t ref_row;       // R(., y)
  std::uint64_t ref_below;     // R(., y + 1)
};

// The full context of pixel (x, y), every pixel read directly: used for the first pixel of
// each row, after which the context is carried along.
std::uint32_t full_context(const Jbig2Bitmap& t, const Jbig2Bitmap& r, std::int64_t x, std::int64_t y, std::int64_t dx,
                           std::int64_t dy, std::uint8_t gr_template, const RefinementAtPixels& at) noexcept {
  const auto T = [&](std::int64_t i, std::int64_t j) -> std::uint32_t { return t.pixel(i, j) ? 1U : 0U; };
  const auto R = [&](std::int64_t i, std::int64_t j) -> std::uint32_t { return r.pixel(i - dx, j - dy) ? 1U : 0U; };
  if (gr_template == 0) {
    return T(x + at[0].x, y + at[0].y) << 12 | T(x, y - 1) << 11 | T(x + 1, y - 1) << 10 | T(x - 1, y) << 9 |
           R(x + at[1].x, y + at[1].y) << 8 | R(x, y - 1) << 7 | R(x + 1, y - 1) << 6 | R(x - 1, y) << 5 |
           R(x, y) << 4 | R(x + 1, y) << 3 | R(x - 1, y + 1) << 2 | R(x, y + 1) << 1 | R(x + 1, y + 1);
  }
  return T(x - 1, y - 1) << 9 | T(x, y - 1) << 8 | T(x + 1, y - 1) << 7 | T(x - 1, y) << 6 | R(x, y - 1) << 5 |
         R(x - 1, y) << 4 | R(x, y) << 3 | R(x + 1, y) << 2 | R(x, y + 1) << 1 | R(x + 1, y + 1);
}

// Template 0 = 0 with the nominal AT pixels, 1 with others; template 1 = 2.
template <int Variant>
void refine_rows(MqDecoder& shared_decoder, std::uint8_t* cx, Jbig2Bitmap& target, const Jbig2Bitmap& reference,
                 std::int32_t dx, std::int32_t dy, const RefinementAtPixels& at, bool tpgron) noexcept {
  // A local copy keeps the decoder's registers in machine registers across the pixel loop.
  MqDecoder decoder = shared_decoder;
  constexpr std::uint8_t gr_template = Variant == 2 ? 1 : 0;
  constexpr std::uint32_t keep = Variant == 0 ? 0x19B6 : Variant == 1 ? 0x08B6 : 0x031A;
  // The context of the SLTP bit (T.88 Figures 14 and 15) in the bit layout above: R(x, y)
  // alone, bit 4 for template 0 and bit 3 for template 1. Any other bit puts the coder out of
  // step with the encoder from the first row on, and the region decodes as noise.
  constexpr std::uint32_t tp_context = Variant == 2 ? 0x0008 : 0x0010;
  bool ltp = false;
  for (std::uint32_t y = 0; y < target.height; ++y) {
    if (!decoder.afford(std::uint64_t{target.width} + 1)) break;
    if (tpgron) ltp = ltp != (decoder.decode(cx[tp_context]) != 0);
    std::uint32_t* const row = target.row(y);
    const std::int64_t ry = std::int64_t{y} - dy;
    std::uint32_t context = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t w = 0; w < target.stride; ++w) {
      const std::int64_t x0 = std::int64_t{w} * 32;
      const Windows win{window64(target, std::int64_t{y} - 1, x0 - 1), window64(reference, ry - 1, x0 - 1 - dx),
                        window64(reference, ry, x0 - 1 - dx), window64(reference, ry + 1, x0 - 1 - dx)};
      const std::uint32_t count = target.width - w * 32 < 32 ? target.width - w * 32 : 32;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t x = x0 + i;
        if (x == 0) {
          context = full_context(target, reference, 0, y, dx, dy, gr_template, at);
        } else if constexpr (Variant == 2) {
          context = ((context << 1) & keep) | tap(win.target_above, i, 2) << 7 | previous << 6 |
                    tap(win.ref_above, i, 1) << 5 | tap(win.ref_row, i, 2) << 2 | tap(win.ref_below, i, 2);
        } else {
          context = ((context << 1) & keep) | tap(win.target_above, i, 2) << 10 | previous << 9 |
                    tap(win.ref_above, i, 2) << 6 | tap(win.ref_row, i, 2) << 3 | tap(win.ref_below, i, 2);
          if constexpr (Variant == 1) {
            context |= (target.pixel(x + at[0].x, std::int64_t{y} + at[0].y) ? 1U : 0U) << 12 |
                       (reference.pixel(x + at[1].x - dx, ry + at[1].y) ? 1U : 0U) << 8;
          }
        }
        unsigned bit;
        const std::uint32_t around = static_cast<std::uint32_t>(win.ref_above >> (61 - i)) & 7U;
        const std::uint32_t here = static_cast<std::uint32_t>(win.ref_row >> (61 - i)) & 7U;
        const std::uint32_t below = static_cast<std::uint32_t>(win.ref_below >> (61 - i)) & 7U;
        if (ltp && (around | here | below) == 0) {
          bit = 0;
        } else if (ltp && (around & here & below) == 7) {
          bit = 1;
        } else {
          bit = decoder.decode(cx[context]);
        }
        previous = bit;
        if (bit != 0) row[w] |= 0x80000000U >> i;
      }
    }
  }
  shared_decoder = decoder;
}

}  // namespace

void decode_generic_refinement(MqDecoder& decoder, std::span<std::uint8_t> states, Jbig2Bitmap& target,
                               const Jbig2Bitmap& reference, std::int32_t dx, std::int32_t dy, std::uint8_t gr_template,
                               const RefinementAtPixels& at_pixels, bool tpgron) noexcept {
  std::uint8_t* const cx = states.data();
  if (gr_template != 0) {
    refine_rows<2>(decoder, cx, target, reference, dx, dy, at_pixels, tpgron);
  } else if (at_pixels[0] == AtPixel{-1, -1} && at_pixels[1] == AtPixel{-1, -1}) {
    refine_rows<0>(decoder, cx, target, reference, dx, dy, at_pixels, tpgron);
  } else {
    refine_rows<1>(decoder, cx, target, reference, dx, dy, at_pixels, tpgron);
  }
}

}  // namespace quirelet::jbig2
