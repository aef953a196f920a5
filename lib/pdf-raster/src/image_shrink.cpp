#include "image_shrink.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

template <std::size_t C>
[[gnu::always_inline]] inline void shrink_rows(const std::vector<std::uint8_t>& samples, std::size_t source_row,
                                               const AxisTaps& columns, const AxisTaps& rows, std::uint32_t dw,
                                               std::uint32_t dh, std::vector<std::uint8_t>& out) {
  std::vector<std::int32_t> sums(source_row);
  std::vector<std::int32_t> band(source_row);
  constexpr int kDrop = kWeightBits - kBandBits;
  for (std::uint32_t oy = 0; oy < dh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const std::int32_t* wy = rows.weights.data() + rows.offset[oy];
    for (std::uint32_t t = 0; t < rows.count[oy]; ++t) {
      const std::uint8_t* src = samples.data() + (rows.first[oy] + t) * source_row;
      const std::int32_t weight = wy[t];
      for (std::size_t x = 0; x < source_row; ++x) sums[x] += weight * src[x];
    }
    for (std::size_t x = 0; x < source_row; ++x) band[x] = (sums[x] + (1 << (kDrop - 1))) >> kDrop;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(oy) * dw * C;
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

// The 32-bit products of both passes vectorise with SSE2 only through 64-bit multiplies; AVX2
// multiplies eight at a time, and most machines have it.
using ShrinkRows = void (*)(const std::vector<std::uint8_t>&, std::size_t, const AxisTaps&, const AxisTaps&,
                            std::uint32_t, std::uint32_t, std::vector<std::uint8_t>&);

template <std::size_t C>
[[gnu::target("avx2")]] void shrink_rows_avx2(const std::vector<std::uint8_t>& samples, std::size_t source_row,
                                              const AxisTaps& columns, const AxisTaps& rows, std::uint32_t dw,
                                              std::uint32_t dh, std::vector<std::uint8_t>& out) {
  shrink_rows<C>(samples, source_row, columns, rows, dw, dh, out);
}

template <std::size_t C>
void shrink_rows_plain(const std::vector<std::uint8_t>& samples, std::size_t source_row, const AxisTaps& columns,
                       const AxisTaps& rows, std::uint32_t dw, std::uint32_t dh, std::vector<std::uint8_t>& out) {
  shrink_rows<C>(samples, source_row, columns, rows, dw, dh, out);
}

ShrinkRows pick_shrink_rows(std::uint32_t channels) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (channels == 1) return avx2 ? shrink_rows_avx2<1> : shrink_rows_plain<1>;
  return avx2 ? shrink_rows_avx2<3> : shrink_rows_plain<3>;
}

}  // namespace

std::vector<std::uint8_t> shrink_samples(const std::vector<std::uint8_t>& samples, std::uint32_t sw, std::uint32_t sh,
                                         std::uint32_t dw, std::uint32_t dh, std::uint32_t channels) {
  const std::size_t source_row = static_cast<std::size_t>(sw) * channels;
  const AxisTaps columns = axis_taps(sw, dw);
  const AxisTaps rows = axis_taps(sh, dh);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * channels);
  pick_shrink_rows(channels)(samples, source_row, columns, rows, dw, dh, out);
  return out;
}

}  // namespace quirelet::pdf_raster
