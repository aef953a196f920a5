#include "coverage_row.hpp"

#include <cstring>

#include "pixel_math.hpp"
#include "pixel_math_sse2.hpp"

namespace quirelet::pdf_raster {

void composite_coverage_scalar(std::uint32_t* pixels, const std::uint8_t* coverage, int count,
                               std::uint32_t source) noexcept {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = coverage[i];
    if (c == 0) continue;
    const std::uint32_t scaled = mul_pair(source, c) | (mul_pair(source >> 8, c) << 8);
    pixels[i] = over(scaled, pixels[i]);
  }
}

#if defined(__SSE2__)

namespace {

// Two pixels in 16-bit lanes: `source` (widened) scaled by their coverages `c`, then over
// `under`, not yet clamped.
__m128i over_two(__m128i source, __m128i c, __m128i under) noexcept {
  return sse2::over_wide(sse2::divide_255(_mm_mullo_epi16(source, c)), under);
}

}  // namespace

void composite_coverage_row(std::uint32_t* pixels, const std::uint8_t* coverage, int count,
                            std::uint32_t source) noexcept {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide_source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), zero);
  const __m128i solid = _mm_set1_epi32(static_cast<int>(source));
  const bool opaque = source >> 24 == 255;
  int i = 0;
  // Four pixels a step. Their four coverages decide first: none leaves them, full coverage of
  // an opaque colour is the colour itself.
  for (; i + 4 <= count; i += 4) {
    std::uint32_t four = 0;
    std::memcpy(&four, coverage + i, sizeof four);
    if (four == 0) continue;
    auto* at = reinterpret_cast<__m128i*>(pixels + i);
    if (four == 0xFFFFFFFFU && opaque) {
      _mm_storeu_si128(at, solid);
      continue;
    }
    // Each coverage byte repeated over its pixel's four channels, then widened.
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);
    const __m128i under = _mm_loadu_si128(at);
    const __m128i low = over_two(wide_source, _mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(under, zero));
    const __m128i high = over_two(wide_source, _mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(under, zero));
    _mm_storeu_si128(at, _mm_packus_epi16(low, high));
  }
  composite_coverage_scalar(pixels + i, coverage + i, count - i, source);
}

#else

void composite_coverage_row(std::uint32_t* pixels, const std::uint8_t* coverage, int count,
                            std::uint32_t source) noexcept {
  composite_coverage_scalar(pixels, coverage, count, source);
}

#endif

}  // namespace quirelet::pdf_raster
