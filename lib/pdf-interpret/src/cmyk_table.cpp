#include "cmyk_table.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtin_cmyk_grid.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The grid the colour-management library resamples a four-input profile to: the converted
// colours stay where its precomputed transform put them.
constexpr std::size_t kTablePoints = detail::kCmykTablePoints;

using Node = std::array<float, 3>;
// The eight-lane path reads the nodes as one run of floats.
static_assert(sizeof(Node) == 3 * sizeof(float));

// A point inside a regular grid of four inputs: the cell's first node along each input and the
// position inside the cell, 0..1.
struct GridPoint {
  std::array<std::size_t, 4> cell;
  std::array<float, 4> rest;
};

GridPoint locate(const std::array<float, 4>& unit, std::size_t points) {
  GridPoint p{};
  const auto last_cell = static_cast<float>(points - 2);
  for (std::size_t i = 0; i < 4; ++i) {
    const float v = std::clamp(unit[i], 0.0F, 1.0F) * static_cast<float>(points - 1);
    const float cell = std::min(std::floor(v), last_cell);
    p.cell[i] = static_cast<std::size_t>(cell);
    p.rest[i] = v - cell;
  }
  return p;
}

// The tetrahedron of a cell of the last three inputs holding a point: its corners from the
// origin to the far corner, stepping along the inputs from the largest rest to the smallest.
struct Tetrahedron {
  std::size_t first_step, second_step, third_step;
  float r1, r2, r3;
};

Tetrahedron tetrahedron(std::size_t points, const GridPoint& p) noexcept {
  const std::size_t s3 = 1;
  const std::size_t s2 = points;
  const std::size_t s1 = points * points;
  const float rx = p.rest[1];
  const float ry = p.rest[2];
  const float rz = p.rest[3];
  Tetrahedron t{s1, s2, s3, rx, ry, rz};
  if (rx >= ry) {
    if (ry >= rz) {
      // x, y, z: the order above.
    } else if (rx >= rz) {
      t.second_step = s3, t.third_step = s2, t.r2 = rz, t.r3 = ry;
    } else {
      t.first_step = s3, t.second_step = s1, t.third_step = s2, t.r1 = rz, t.r2 = rx, t.r3 = ry;
    }
  } else if (rx >= rz) {
    t.first_step = s2, t.second_step = s1, t.r1 = ry, t.r2 = rx;
  } else if (ry >= rz) {
    t.first_step = s2, t.second_step = s3, t.third_step = s1, t.r1 = ry, t.r2 = rz, t.r3 = rx;
  } else {
    t.first_step = s3, t.second_step = s2, t.third_step = s1, t.r1 = rz, t.r2 = ry, t.r3 = rx;
  }
  return t;
}

// The first node of the point's cell in slice c of the first input.
std::size_t cell_origin(std::size_t points, const GridPoint& p, std::size_t c) noexcept {
  return ((c * points + p.cell[1]) * points + p.cell[2]) * points + p.cell[3];
}

// The tetrahedral lookup over the last three inputs in slice c of the first.
Node slice_node(const Node* nodes, std::size_t points, const GridPoint& p, const Tetrahedron& t, std::size_t c) {
  const std::size_t origin = cell_origin(points, p, c);
  const Node& a = nodes[origin];
  const Node& b = nodes[origin + t.first_step];
  const Node& d = nodes[origin + t.first_step + t.second_step];
  const Node& e = nodes[origin + t.first_step + t.second_step + t.third_step];
  Node out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = a[i] + t.r1 * (b[i] - a[i]) + t.r2 * (d[i] - b[i]) + t.r3 * (e[i] - d[i]);
  return out;
}

// Linear between the lookups in the two slices that hold a point, `rest` of the way.
Node between_slices(const Node& low, const Node& high, float rest) {
  Node out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = low[i] + rest * (high[i] - low[i]);
  return out;
}

// ICC lookups of four inputs: tetrahedral over the last three inputs in the two slices of the
// first that hold the point, then linear between those slices. The table's own lookups take it
// where SSE2 is missing.
[[maybe_unused]] Node interpolate(const Node* nodes, std::size_t points, const GridPoint& p) {
  const Tetrahedron t = tetrahedron(points, p);
  return between_slices(slice_node(nodes, points, p, t, p.cell[0]), slice_node(nodes, points, p, t, p.cell[0] + 1),
                        p.rest[0]);
}

// The lookup's colour as bytes (red in the low byte), each channel v rounded as
// clamp(v * 255 + 0.5, 0, 255) truncated. With SSE2 the three channels of a node go side by
// side, in the same operations and order per channel, so that every channel comes out bit for
// bit as the scalar lookup gives it, and are rounded side by side: the table's values are
// finite, for which max and min clamp as std::clamp does. Reads one float past each node: the
// table keeps a spare node at its end.
std::uint32_t interpolate_to_bytes(const Node* nodes, std::size_t points, const GridPoint& p) {
#if defined(__SSE2__)
  const Tetrahedron t = tetrahedron(points, p);
  const __m128 r1 = _mm_set1_ps(t.r1), r2 = _mm_set1_ps(t.r2), r3 = _mm_set1_ps(t.r3);
  const auto slice = [&](std::size_t c) {
    const std::size_t origin = cell_origin(points, p, c);
    const __m128 a = _mm_loadu_ps(nodes[origin].data());
    const __m128 b = _mm_loadu_ps(nodes[origin + t.first_step].data());
    const __m128 d = _mm_loadu_ps(nodes[origin + t.first_step + t.second_step].data());
    const __m128 e = _mm_loadu_ps(nodes[origin + t.first_step + t.second_step + t.third_step].data());
    const __m128 ab = _mm_add_ps(a, _mm_mul_ps(r1, _mm_sub_ps(b, a)));
    const __m128 abd = _mm_add_ps(ab, _mm_mul_ps(r2, _mm_sub_ps(d, b)));
    return _mm_add_ps(abd, _mm_mul_ps(r3, _mm_sub_ps(e, d)));
  };
  const __m128 low = slice(p.cell[0]);
  const __m128 high = slice(p.cell[0] + 1);
  const __m128 mixed = _mm_add_ps(low, _mm_mul_ps(_mm_set1_ps(p.rest[0]), _mm_sub_ps(high, low)));
  const __m128 scaled = _mm_add_ps(_mm_mul_ps(mixed, _mm_set1_ps(255.0F)), _mm_set1_ps(0.5F));
  const __m128i whole = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0F)));
  const __m128i words = _mm_packs_epi32(whole, whole);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0xFFFFFFU;
#else
  const Node rgb = interpolate(nodes, points, p);
  const auto round = [](float v) {
    return std::uint32_t{static_cast<std::uint8_t>(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F))};
  };
  return round(rgb[0]) | round(rgb[1]) << 8 | round(rgb[2]) << 16;
#endif
}

double lab_f_inverse(double t) {
  constexpr double kEpsilon = 6.0 / 29.0;
  return t > kEpsilon ? t * t * t : 3.0 * kEpsilon * kEpsilon * (t - 4.0 / 29.0);
}

double encode_srgb(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// The sRGB curve sampled finely enough that interpolating it is off by less than a 16-bit step:
// three powers per table node were most of the time building the table took.
class SrgbCurve {
 public:
  SrgbCurve() {
    for (std::size_t i = 0; i <= kSteps; ++i) samples_[i] = encode_srgb(static_cast<double>(i) / kSteps);
  }
  [[nodiscard]] double operator()(double linear) const {
    if (!(linear > 0.0)) return 0.0;
    if (linear >= 1.0) return 1.0;
    const double at = linear * kSteps;
    const auto i = static_cast<std::size_t>(at);
    return samples_[i] + (at - static_cast<double>(i)) * (samples_[i + 1] - samples_[i]);
  }

 private:
  static constexpr std::size_t kSteps = 4096;
  std::array<double, kSteps + 1> samples_{};
};

// The inverse of the D50 sRGB matrix, for Lab back to linear sRGB.
std::array<std::array<double, 3>, 3> xyz_to_linear_srgb() {
  const auto& m = kLinearSrgbToXyzD50;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  std::array<std::array<double, 3>, 3> inv{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  return inv;
}

// Encoded sRGB, 0..1, of a v2 16-bit Lab node (read against the D50 white).
Node lab16_to_srgb(const Node& lab16, const std::array<std::array<double, 3>, 3>& to_rgb, const SrgbCurve& encode) {
  const double lightness = lab16[0] / 652.8;
  const double a = lab16[1] / 256.0 - 128.0;
  const double b = lab16[2] / 256.0 - 128.0;
  const double fy = (lightness + 16.0) / 116.0;
  const std::array<double, 3> xyz = {0.9642 * lab_f_inverse(fy + a / 500.0), lab_f_inverse(fy),
                                     0.8249 * lab_f_inverse(fy - b / 200.0)};
  Node out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double linear = to_rgb[i][0] * xyz[0] + to_rgb[i][1] * xyz[1] + to_rgb[i][2] * xyz[2];
    out[i] = static_cast<float>(encode(linear));
  }
  return out;
}

}  // namespace

namespace detail {

// The table in slices of one cyan value each, every slice worked out the first time a colour
// needs it: working out the whole table took longer than drawing many a page with a few CMYK
// fills, which reach two slices. A node comes out the same whichever slices are made first.
class CmykTable {
 public:
  // One node more than the table holds, for interpolate_to_bytes to read past the last.
  CmykTable() : to_rgb_(xyz_to_linear_srgb()) {
    nodes_[kTablePoints * kSliceNodes] = Node{};
    for (const auto& v : builtin_cmyk_lab_grid()) lab_.push_back({float(v[0]), float(v[1]), float(v[2])});
    for (std::size_t v = 0; v < 256; ++v) {
      const GridPoint p = locate({v / 255.0F, 0, 0, 0}, kTablePoints);
      cell[v] = p.cell[0];
      rest[v] = p.rest[0];
    }
  }

  // The nodes, of which the slices of `cyan_cell` and the next are made.
  [[nodiscard]] const Node* nodes_for(std::size_t cyan_cell) const {
    for (std::size_t c = cyan_cell; c <= cyan_cell + 1 && c < kTablePoints; ++c) {
      std::call_once(slice_once_[c], [this, c] { make_slice(c); });
    }
    return nodes_.get();
  }

  // The nodes, whichever slices are made: for a run that has made sure of its slices.
  [[nodiscard]] const Node* nodes() const { return nodes_.get(); }
  [[nodiscard]] const float* node_floats() const { return nodes_.get()->data(); }

  // Where each byte value falls on the table's grid.
  std::array<std::size_t, 256> cell{};
  std::array<float, 256> rest{};

 private:
  static constexpr std::size_t kSliceNodes = kTablePoints * kTablePoints * kTablePoints;

  // Slice c of the table: its cyan value between two cyan slices of the profile's grid, where
  // each node is interpolate() of the profile's grid at the node's inks. The lookups within
  // those two slices are each made once for every table slice between them.
  void make_slice(std::size_t c) const {
    const float step = 1.0F / (kTablePoints - 1);
    const GridPoint cyan = locate({c * step, 0, 0, 0}, kBuiltinCmykGridPoints);
    const Node* low = plane(cyan.cell[0]);
    const Node* high = plane(cyan.cell[0] + 1);
    Node* out = nodes_.get() + c * kSliceNodes;
    for (std::size_t i = 0; i < kSliceNodes; ++i)
      out[i] = lab16_to_srgb(between_slices(low[i], high[i], cyan.rest[0]), to_rgb_, encode_);
  }

  // The lookups of every table node's magenta, yellow and black in cyan slice `q` of the
  // profile's grid, made the first time a table slice needs them.
  const Node* plane(std::size_t q) const {
    std::call_once(plane_once_[q], [this, q] {
      const float step = 1.0F / (kTablePoints - 1);
      Node* out = planes_.get() + q * kSliceNodes;
      for (std::size_t m = 0; m < kTablePoints; ++m)
        for (std::size_t y = 0; y < kTablePoints; ++y)
          for (std::size_t k = 0; k < kTablePoints; ++k) {
            const GridPoint p = locate({0, m * step, y * step, k * step}, kBuiltinCmykGridPoints);
            *out++ = slice_node(lab_.data(), kBuiltinCmykGridPoints, p, tetrahedron(kBuiltinCmykGridPoints, p), q);
          }
    });
    return planes_.get() + q * kSliceNodes;
  }

  // Left unwritten until a slice is made: most pages with CMYK colours need two slices of the
  // megabyte, and zeroing it all faulted every page of it in.
  mutable std::unique_ptr<Node[]> nodes_ = std::make_unique_for_overwrite<Node[]>(kTablePoints * kSliceNodes + 1);
  mutable std::array<std::once_flag, kTablePoints> slice_once_;
  mutable std::unique_ptr<Node[]> planes_ =
      std::make_unique_for_overwrite<Node[]>(kBuiltinCmykGridPoints * kSliceNodes);
  mutable std::array<std::once_flag, kBuiltinCmykGridPoints> plane_once_;
  std::vector<Node> lab_;
  std::array<std::array<double, 3>, 3> to_rgb_;
  SrgbCurve encode_;
};

const CmykTable& shared_table() {
  static const CmykTable table;
  return table;
}

CmykRun::CmykRun() : table_(shared_table()), nodes_(table_.node_floats()) {}

void CmykRun::make_ready(std::uint32_t cells) {
  for (std::uint32_t missing = cells & ~ready_; missing != 0; missing &= missing - 1) {
    (void)table_.nodes_for(static_cast<std::size_t>(std::countr_zero(missing)));
  }
  ready_ |= cells;
}

std::uint32_t CmykRun::convert(const std::uint8_t* ink) {
  const CmykTable& t = table_;
  const GridPoint p{{t.cell[ink[0]], t.cell[ink[1]], t.cell[ink[2]], t.cell[ink[3]]},
                    {t.rest[ink[0]], t.rest[ink[1]], t.rest[ink[2]], t.rest[ink[3]]}};
  (void)nodes_for_cells(std::uint32_t{1} << p.cell[0]);
  return interpolate_to_bytes(t.nodes(), kTablePoints, p);
}

bool builtin_cmyk_to_rgb8_by_pixel(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) {
  if (!cmyk_runs_match(samples, out)) return false;
  const std::size_t pixels = samples.size() / 4;
  if (pixels == 0) return true;
  CmykRun run;
  // Flat areas (backgrounds, tints, scanned paper) repeat the pixel before: its colour again.
  std::uint32_t last_ink = 0;
  std::uint32_t last_rgb = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* ink = samples.data() + i * 4;
    std::uint32_t this_ink = 0;
    std::memcpy(&this_ink, ink, 4);
    if (i == 0 || this_ink != last_ink) {
      last_ink = this_ink;
      last_rgb = run.convert(ink);
    }
    put_rgb8(out.data() + i * 3, last_rgb);
  }
  return true;
}

}  // namespace detail

bool builtin_cmyk_to_rgb8(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) {
  static const bool lanes = detail::cmyk_lanes_available();
  return lanes ? detail::builtin_cmyk_to_rgb8_in_lanes(samples, out)
               : detail::builtin_cmyk_to_rgb8_by_pixel(samples, out);
}

}  // namespace quirelet::pdf_interpret
