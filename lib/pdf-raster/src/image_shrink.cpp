#include "image_shrink.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace quirelet::pdf_raster {
namespace {

constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;

double catmull_rom(double x) noexcept {
  x = std::abs(x);
  if (x < 1.0) return 1.0 - x * x * (2.5 - 1.5 * x);
  if (x < 2.0) return 2.0 - x * (4.0 + x * (0.5 * x - 2.5));
  return 0.0;
}

// For each output sample of one axis, the source samples it reads and their weights, which sum
// to exactly one in fixed point.
struct AxisTaps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::uint32_t> offset;
  std::vector<std::int32_t> weights;
};

AxisTaps axis_taps(std::uint32_t source, std::uint32_t target) {
  AxisTaps taps;
  taps.first.reserve(target);
  taps.count.reserve(target);
  taps.offset.reserve(target);
  const double scale = static_cast<double>(target) / source;
  // The kernel spans two output samples each way, so 2 / scale source samples.
  const double support = 2.0 / scale;
  std::vector<double> w;
  for (std::uint32_t o = 0; o < target; ++o) {
    const double center = (o + 0.5) / scale;
    const auto lo = static_cast<std::int64_t>(std::floor(center - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(center + support));
    const std::int64_t first = std::max<std::int64_t>(lo, 0);
    const std::int64_t last = std::min<std::int64_t>(hi, std::int64_t{source} - 1);
    w.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    double total = 0;
    for (std::int64_t i = lo; i <= hi; ++i) {
      const double k = catmull_rom((static_cast<double>(i) + 0.5 - center) * scale);
      // Samples beyond an edge are that edge's sample again.
      w[static_cast<std::size_t>(std::clamp(i, first, last) - first)] += k;
      total += k;
    }
    taps.first.push_back(static_cast<std::uint32_t>(first));
    taps.count.push_back(static_cast<std::uint32_t>(w.size()));
    taps.offset.push_back(static_cast<std::uint32_t>(taps.weights.size()));
    std::int32_t sum = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const auto q = static_cast<std::int32_t>(std::lround(w[i] / total * kWeightOne));
      taps.weights.push_back(q);
      sum += q;
      if (w[i] > w[largest]) largest = i;
    }
    // Rounding leftovers go to the heaviest tap, so flat areas stay exactly flat.
    taps.weights[taps.offset.back() + largest] += kWeightOne - sum;
  }
  return taps;
}

// The vertical sums keep this many fraction bits for the horizontal pass, so that its sums of
// products stay inside 32 bits: 255 << 8 times weights of 1 << 14, with room for the kernel's
// negative lobes.
constexpr int kBandBits = 8;

constexpr int kDrop = kWeightBits - kBandBits;

// One output row's vertical pass: each source column's weighted sum of the rows of tap `oy`,
// kept to kBandBits fraction bits.
[[gnu::always_inline]] inline void vertical_band_plain(const std::uint8_t* samples, std::size_t source_row,
                                                       const AxisTaps& rows, std::uint32_t oy,
                                                       std::int32_t* band) noexcept {
  std::fill(band, band + source_row, 0);
  const std::int32_t* wy = rows.weights.data() + rows.offset[oy];
  for (std::uint32_t t = 0; t < rows.count[oy]; ++t) {
    const std::uint8_t* src = samples + (rows.first[oy] + t) * source_row;
    const std::int32_t weight = wy[t];
    for (std::size_t x = 0; x < source_row; ++x) band[x] += weight * src[x];
  }
  for (std::size_t x = 0; x < source_row; ++x) band[x] = (band[x] + (1 << (kDrop - 1))) >> kDrop;
}

// The same, sixteen columns at a time with every tap row summed in registers. Pairs of rows go
// through one multiply-add of 16-bit lanes: samples are below 256 and every weight lies within
// 16 bits (the heaviest is about one, 1 << 14), so each pair's products and their sum are exact
// in the 32-bit lanes, and the total is the plain pass's to the bit.
[[gnu::target("avx2")]] void vertical_band_avx2(const std::uint8_t* samples, std::size_t source_row,
                                                const AxisTaps& rows, std::uint32_t oy, std::int32_t* band) noexcept {
  const std::int32_t* wy = rows.weights.data() + rows.offset[oy];
  const std::uint32_t count = rows.count[oy];
  for (std::uint32_t t = 0; t < count; ++t) {
    if (wy[t] < -32768 || wy[t] > 32767) return vertical_band_plain(samples, source_row, rows, oy, band);
  }
  const std::uint8_t* first = samples + std::size_t{rows.first[oy]} * source_row;
  const __m256i round = _mm256_set1_epi32(1 << (kDrop - 1));
  std::size_t x = 0;
  for (; x + 16 <= source_row; x += 16) {
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    std::uint32_t t = 0;
    for (; t + 2 <= count; t += 2) {
      const std::uint8_t* a = first + t * source_row + x;
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + source_row));
      const __m256i w = _mm256_set1_epi32(static_cast<std::int32_t>((static_cast<std::uint32_t>(wy[t]) & 0xFFFFU) |
                                                                    (static_cast<std::uint32_t>(wy[t + 1]) << 16)));
      low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(ra, rb)), w));
      high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(ra, rb)), w));
    }
    if (t < count) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + t * source_row + x));
      const __m256i w = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(wy[t]) & 0xFFFFU));
      const __m128i zero = _mm_setzero_si128();
      low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(ra, zero)), w));
      high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(ra, zero)), w));
    }
    // The zero extension keeps the interleaved pairs in column order: low holds columns 0-7.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(band + x), _mm256_srai_epi32(_mm256_add_epi32(low, round), kDrop));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(band + x + 8),
                        _mm256_srai_epi32(_mm256_add_epi32(high, round), kDrop));
  }
  for (; x < source_row; ++x) {
    std::int32_t sum = 0;
    for (std::uint32_t t = 0; t < count; ++t) sum += wy[t] * first[t * source_row + x];
    band[x] = (sum + (1 << (kDrop - 1))) >> kDrop;
  }
}

using VerticalBand = void (*)(const std::uint8_t*, std::size_t, const AxisTaps&, std::uint32_t, std::int32_t*);

void vertical_band_scalar(const std::uint8_t* samples, std::size_t source_row, const AxisTaps& rows, std::uint32_t oy,
                          std::int32_t* band) noexcept {
  vertical_band_plain(samples, source_row, rows, oy, band);
}

// The column taps of single-channel rows padded with weight 0 to whole groups of eight, so that
// each output sample's sum is a few eight-lane products of contiguous band values and weights.
// Integer sums do not depend on their order: the result is the scalar pass's exactly.
struct PaddedTaps {
  std::uint32_t groups = 0;  // groups of eight taps per output sample; 0 to use the scalar pass
  std::vector<std::int32_t> weights;
};

constexpr std::uint32_t kMaxTapGroups = 4;

PaddedTaps padded_taps(const AxisTaps& columns, std::uint32_t dw) {
  std::uint32_t widest = 0;
  for (std::uint32_t ox = 0; ox < dw; ++ox) widest = std::max(widest, columns.count[ox]);
  PaddedTaps padded;
  padded.groups = (widest + 7) / 8;
  if (padded.groups == 0 || padded.groups > kMaxTapGroups) return {};
  const std::size_t per_sample = std::size_t{padded.groups} * 8;
  padded.weights.assign(per_sample * dw, 0);
  for (std::uint32_t ox = 0; ox < dw; ++ox) {
    std::copy_n(columns.weights.begin() + columns.offset[ox], columns.count[ox],
                padded.weights.begin() + static_cast<std::ptrdiff_t>(ox * per_sample));
  }
  return padded;
}

// The eight-lane products of one output sample's taps, summed over its groups.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i tap_products(const std::int32_t* from,
                                                                        const std::int32_t* weights,
                                                                        std::uint32_t groups) noexcept {
  __m256i sum = _mm256_setzero_si256();
  for (std::uint32_t g = 0; g < groups; ++g) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8 * g));
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 8 * g));
    sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v, k));
  }
  return sum;
}

// Samples ox and ox + 1: their products added pairwise, as the first step of the sums of eight.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i tap_pair(const std::int32_t* band, const AxisTaps& columns,
                                                                    const PaddedTaps& padded,
                                                                    std::uint32_t ox) noexcept {
  const std::size_t per_sample = std::size_t{padded.groups} * 8;
  return _mm256_hadd_epi32(
      tap_products(band + columns.first[ox], padded.weights.data() + ox * per_sample, padded.groups),
      tap_products(band + columns.first[ox + 1], padded.weights.data() + (ox + 1) * per_sample, padded.groups));
}

// Eight output samples at a time; `band` holds 8 * groups readable values past its end.
[[gnu::target("avx2")]] void horizontal_grey_avx2(const std::int32_t* band, const AxisTaps& columns,
                                                  const PaddedTaps& padded, std::uint32_t dw,
                                                  std::uint8_t* dst) noexcept {
  const __m256i round = _mm256_set1_epi32(1 << (kWeightBits + kBandBits - 1));
  std::uint32_t ox = 0;
  for (; ox + 8 <= dw; ox += 8) {
    const __m256i h01 = tap_pair(band, columns, padded, ox);
    const __m256i h23 = tap_pair(band, columns, padded, ox + 2);
    const __m256i h45 = tap_pair(band, columns, padded, ox + 4);
    const __m256i h67 = tap_pair(band, columns, padded, ox + 6);
    const __m256i h0123 = _mm256_hadd_epi32(h01, h23);
    const __m256i h4567 = _mm256_hadd_epi32(h45, h67);
    // Each 128-bit half holds four samples' sums over one half of the lanes.
    const __m256i acc =
        _mm256_add_epi32(_mm256_permute2x128_si256(h0123, h4567, 0x20), _mm256_permute2x128_si256(h0123, h4567, 0x31));
    // Saturating packs keep the values to 0..255 as the clamp does.
    const __m256i value = _mm256_srai_epi32(_mm256_add_epi32(acc, round), kWeightBits + kBandBits);
    const __m256i words = _mm256_packus_epi32(value, value);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    std::memcpy(dst + ox, &low, 4);
    std::memcpy(dst + ox + 4, &high, 4);
  }
  for (; ox < dw; ++ox) {
    const std::int32_t* wx = columns.weights.data() + columns.offset[ox];
    const std::int32_t* from = band + columns.first[ox];
    std::int32_t acc = 0;
    for (std::uint32_t t = 0; t < columns.count[ox]; ++t) acc += wx[t] * from[t];
    const std::int32_t value = (acc + (1 << (kWeightBits + kBandBits - 1))) >> (kWeightBits + kBandBits);
    dst[ox] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
  }
}

template <std::size_t C>
void shrink_rows(const std::vector<std::uint8_t>& samples, std::size_t source_row, const AxisTaps& columns,
                 const AxisTaps& rows, std::uint32_t dw, std::uint32_t dh, std::vector<std::uint8_t>& out,
                 VerticalBand vertical, bool avx2) {
  const PaddedTaps padded = avx2 ? padded_taps(columns, dw) : PaddedTaps{};
  // Room past the end for the padded taps of the last samples (read with weight 0).
  const std::size_t pad = std::size_t{padded.groups} * 8;
  std::vector<std::int32_t> band(source_row + pad);
  // Interleaved channels go through the single-channel pass one plane at a time.
  const std::size_t source_width = source_row / C;
  std::vector<std::int32_t> plane(C > 1 && padded.groups != 0 ? source_width + pad : 0);
  std::vector<std::uint8_t> plane_out(C > 1 && padded.groups != 0 ? dw : 0);
  for (std::uint32_t oy = 0; oy < dh; ++oy) {
    vertical(samples.data(), source_row, rows, oy, band.data());
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(oy) * dw * C;
    if (padded.groups != 0 && C == 1) {
      horizontal_grey_avx2(band.data(), columns, padded, dw, dst);
      continue;
    }
    if (padded.groups != 0) {
      for (std::size_t k = 0; k < C; ++k) {
        for (std::size_t x = 0; x < source_width; ++x) plane[x] = band[x * C + k];
        horizontal_grey_avx2(plane.data(), columns, padded, dw, plane_out.data());
        for (std::uint32_t ox = 0; ox < dw; ++ox) dst[ox * C + k] = plane_out[ox];
      }
      continue;
    }
    for (std::uint32_t ox = 0; ox < dw; ++ox) {
      const std::int32_t* wx = columns.weights.data() + columns.offset[ox];
      const std::int32_t* from = band.data() + static_cast<std::size_t>(columns.first[ox]) * C;
      const std::uint32_t n = columns.count[ox];
      for (std::size_t k = 0; k < C; ++k) {
        std::int32_t acc = 0;
        for (std::uint32_t t = 0; t < n; ++t) acc += wx[t] * from[t * C + k];
        // Catmull-Rom overshoots at sharp edges: the sum is kept to the sample range.
        const std::int32_t value = (acc + (1 << (kWeightBits + kBandBits - 1))) >> (kWeightBits + kBandBits);
        dst[ox * C + k] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      }
    }
  }
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

std::vector<std::uint8_t> shrink_samples(const std::vector<std::uint8_t>& samples, std::uint32_t sw, std::uint32_t sh,
                                         std::uint32_t dw, std::uint32_t dh, std::uint32_t channels) {
  const std::size_t source_row = static_cast<std::size_t>(sw) * channels;
  const AxisTaps columns = axis_taps(sw, dw);
  const AxisTaps rows = axis_taps(sh, dh);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * channels);
  const VerticalBand vertical = has_avx2() ? vertical_band_avx2 : vertical_band_scalar;
  if (channels == 1) {
    shrink_rows<1>(samples, source_row, columns, rows, dw, dh, out, vertical, has_avx2());
  } else {
    shrink_rows<3>(samples, source_row, columns, rows, dw, dh, out, vertical, has_avx2());
  }
  return out;
}

}  // namespace quirelet::pdf_raster
