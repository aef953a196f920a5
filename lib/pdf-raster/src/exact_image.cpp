#include "exact_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pixel_math.hpp"

namespace quirelet::pdf_raster {

namespace {

// The rasteriser rounds its matrix to 1/65536 and coordinates to 1/256 of a pixel: scale and
// offsets this close to whole numbers leave every sample position and edge where the exact
// ones are, even across the largest grid.
constexpr double kScaleSlack = 1e-10;
constexpr double kOffsetSlack = 1e-7;
// Nearest sampling: a scale this close to 1 rounds to exactly 1 in the rasteriser's 16.16
// matrix, and a corner this close to a whole pixel rounds onto it in its 24.8 coordinates.
constexpr double kNearestScaleSlack = 0x1p-18;
constexpr double kNearestCornerSlack = 0x1p-10;
constexpr double kLargestOffset = 1 << 24;

std::optional<int> unit(double v, double slack) noexcept {
  for (const int u : {-1, 0, 1}) {
    if (std::abs(v - u) <= slack) return u;
  }
  return std::nullopt;
}

std::optional<std::int64_t> whole(double v, double slack) noexcept {
  if (!(std::abs(v) < kLargestOffset)) return std::nullopt;
  const double r = std::round(v);
  if (std::abs(v - r) > slack) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

// Whether the grid's four corners under `t` lie within `slack` of where the snapped transform
// puts them: the difference of two affine maps is largest at a corner.
bool corners_near(const pdf_interpret::Matrix& t, const std::array<int, 4>& unit_part, std::int64_t e, std::int64_t f,
                  double w, double h, double slack) noexcept {
  for (const double u : {0.0, w}) {
    for (const double v : {0.0, h}) {
      const double x = t[0] * u + t[2] * v + t[4];
      const double y = t[1] * u + t[3] * v + t[5];
      const double sx = unit_part[0] * u + unit_part[2] * v + static_cast<double>(e);
      const double sy = unit_part[1] * u + unit_part[3] * v + static_cast<double>(f);
      if (!(std::abs(x - sx) <= slack && std::abs(y - sy) <= slack)) return false;
    }
  }
  return true;
}

// The sample index along one axis under a device pixel centre, which lies half-way between
// sample edges.
std::int64_t index_at(int along_x, int along_y, std::int64_t x, std::int64_t y) noexcept {
  // Twice the coordinate is odd, so its floor is half of one less, an exact division.
  const std::int64_t twice = along_x * (2 * x + 1) + along_y * (2 * y + 1);
  return (twice - 1) / 2;
}

}  // namespace

std::optional<PixelMapping> exact_pixel_mapping(const pdf_interpret::Matrix& t, std::uint32_t width,
                                                std::uint32_t height, bool nearest) noexcept {
  if (width == 0 || height == 0) return std::nullopt;
  const double scale_slack = nearest ? kNearestScaleSlack : kScaleSlack;
  const double offset_slack = nearest ? kNearestCornerSlack : kOffsetSlack;
  const auto a = unit(t[0], scale_slack);
  const auto b = unit(t[1], scale_slack);
  const auto c = unit(t[2], scale_slack);
  const auto d = unit(t[3], scale_slack);
  const auto e = whole(t[4], offset_slack);
  const auto f = whole(t[5], offset_slack);
  if (!a || !b || !c || !d || !e || !f) return std::nullopt;
  if (nearest && !corners_near(t, {*a, *b, *c, *d}, *e, *f, width, height, kNearestCornerSlack)) return std::nullopt;
  // A quarter turn or mirror: one of each pair of entries is zero and the other is not.
  const bool upright = *a != 0 && *d != 0 && *b == 0 && *c == 0;
  const bool turned = *a == 0 && *d == 0 && *b != 0 && *c != 0;
  if (!upright && !turned) return std::nullopt;
  // Device corners of the grid.
  const std::int64_t w = width;
  const std::int64_t h = height;
  const std::int64_t xa = *e;
  const std::int64_t xb = *e + *a * w + *c * h;
  const std::int64_t ya = *f;
  const std::int64_t yb = *f + *b * w + *d * h;
  PixelMapping m;
  const std::int64_t limit = std::int64_t{1} << 30;
  const std::int64_t x0 = std::min(xa, xb);
  const std::int64_t y0 = std::min(ya, yb);
  if (x0 < -limit || y0 < -limit || std::max(xa, xb) > limit || std::max(ya, yb) > limit) return std::nullopt;
  m.x0 = static_cast<int>(x0);
  m.y0 = static_cast<int>(y0);
  m.x1 = static_cast<int>(std::max(xa, xb));
  m.y1 = static_cast<int>(std::max(ya, yb));
  // Device to grid is the transpose of the signed permutation: u = a (x - e) + b (y - f),
  // v = c (x - e) + d (y - f), taken at the centre of the box's first pixel.
  m.di_dx = *a;
  m.di_dy = *b;
  m.dj_dx = *c;
  m.dj_dy = *d;
  m.i0 = index_at(*a, *b, x0 - *e, y0 - *f);
  m.j0 = index_at(*c, *d, x0 - *e, y0 - *f);
  return m;
}

namespace {

// Calls `row(x0, x1, source, step)` for each target row: the device columns x0..x1 and the
// sample under x0 with the byte step to the next column's.
template <typename Row>
void for_each_row(const PixelMapping& m, const SampleGrid& grid, const ExactTarget& target, Row&& row) noexcept {
  const std::ptrdiff_t channels = grid.channels;
  const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(grid.width) * channels;
  const std::ptrdiff_t step = m.di_dx * channels + m.dj_dx * row_bytes;
  const int x0 = std::max(target.x0, m.x0);
  const int x1 = std::min(target.x1, m.x1);
  const int y0 = std::max(target.y0, m.y0);
  const int y1 = std::min(target.y1, m.y1);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    const std::int64_t i = m.i0 + std::int64_t{x0 - m.x0} * m.di_dx + std::int64_t{y - m.y0} * m.di_dy;
    const std::int64_t j = m.j0 + std::int64_t{x0 - m.x0} * m.dj_dx + std::int64_t{y - m.y0} * m.dj_dy;
    const std::uint8_t* source = grid.samples.data() + j * row_bytes + i * channels;
    auto* out = reinterpret_cast<std::uint32_t*>(target.data + y * target.stride) + x0;
    row(out, x1 - x0, source, step);
  }
}

bool covers(const PixelMapping& m, const SampleGrid& grid) noexcept {
  const std::uint64_t area = std::uint64_t{grid.width} * grid.height;
  if (grid.channels == 0 || grid.samples.size() < area * grid.channels) return false;
  // The box's corners map inside the grid, and so then does every pixel between them.
  const std::int64_t last_x = m.x1 - 1 - m.x0;
  const std::int64_t last_y = m.y1 - 1 - m.y0;
  for (const std::int64_t dx : {std::int64_t{0}, last_x}) {
    for (const std::int64_t dy : {std::int64_t{0}, last_y}) {
      const std::int64_t i = m.i0 + dx * m.di_dx + dy * m.di_dy;
      const std::int64_t j = m.j0 + dx * m.dj_dx + dy * m.dj_dy;
      if (i < 0 || j < 0 || i >= grid.width || j >= grid.height) return false;
    }
  }
  return true;
}

}  // namespace

void copy_opaque_samples(const PixelMapping& mapping, const SampleGrid& grid, const ExactTarget& target) noexcept {
  if ((grid.channels != 1 && grid.channels != 3) || !covers(mapping, grid)) return;
  if (grid.channels == 1) {
    for_each_row(mapping, grid, target, [](std::uint32_t* out, int n, const std::uint8_t* s, std::ptrdiff_t step) {
      if (step == 1) {
        for (int x = 0; x < n; ++x) out[x] = 0xFF000000U | (std::uint32_t{s[x]} * 0x010101U);
        return;
      }
      for (int x = 0; x < n; ++x, s += step) out[x] = 0xFF000000U | (std::uint32_t{*s} * 0x010101U);
    });
    return;
  }
  for_each_row(mapping, grid, target, [](std::uint32_t* out, int n, const std::uint8_t* s, std::ptrdiff_t step) {
    for (int x = 0; x < n; ++x, s += step) {
      out[x] = 0xFF000000U | (std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2];
    }
  });
}

void composite_through_coverage(const PixelMapping& mapping, const SampleGrid& coverage, std::uint32_t color,
                                const ExactTarget& target) noexcept {
  if (coverage.channels != 1 || !covers(mapping, coverage)) return;
  const bool opaque = color >> 24 == 0xFF;
  for_each_row(mapping, coverage, target, [&](std::uint32_t* out, int n, const std::uint8_t* s, std::ptrdiff_t step) {
    for (int x = 0; x < n; ++x, s += step) {
      const std::uint32_t m = *s;
      if (m == 0) continue;
      if (m == 0xFF && opaque) {
        out[x] = color;
        continue;
      }
      // The paint times the coverage, then source over: two roundings, as
      // compositing through a mask does.
      const std::uint32_t masked = mul_pair(color, m) | (mul_pair(color >> 8, m) << 8);
      out[x] = over(masked, out[x]);
    }
  });
}

}  // namespace quirelet::pdf_raster
