#pragma once
// pixel_math.hpp's arithmetic on SSE2 registers: two premultiplied pixels widened to eight
// 16-bit lanes (B, G, R, A of each), with the same rounding, so a register of pixels comes out
// with the bytes of doing them one by one.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace quirelet::pdf_raster::sse2 {

// x / 255 rounded for x = a * b of two bytes, lane by lane: mul_pair's rounding, whose
// intermediates (at most 65407) fit a lane.
[[nodiscard]] inline __m128i divide_255(__m128i product) noexcept {
  const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(0x80));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// `top` + `under` x (255 - top's alpha) / 255 per lane, not yet clamped: each sum is at most
// 510, and packing with unsigned saturation (_mm_packus_epi16) clamps it at 255 as add_pair does.
[[nodiscard]] inline __m128i over_wide(__m128i top, __m128i under) noexcept {
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, 0xFF), 0xFF);
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return _mm_add_epi16(top, divide_255(_mm_mullo_epi16(under, keep)));
}

}  // namespace quirelet::pdf_raster::sse2
#endif
