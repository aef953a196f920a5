#include "span_fill.hpp"

#include <ft2build.h>

#include "coverage_row.hpp"
#include "pixel_math.hpp"
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Point;

// FreeType's outline counts points and contours in shorts.
constexpr std::size_t kMaxPoints = std::numeric_limits<short>::max();
// The widest and tallest tile of pixels handed to the rasteriser at once.
constexpr FT_Pos kTile = 256;
// Device coordinates beyond this do not fit the rasteriser's 26.6 grid with room to spare.
constexpr double kMaxCoordinate = 16384.0;

// One library per thread: FreeType objects are not to be shared between threads, and
// rendering an outline needs nothing from a face.
struct LibraryDeleter {
  void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
};
FT_Library thread_library() {
  thread_local const std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return std::unique_ptr<FT_LibraryRec_, LibraryDeleter>(made);
  }();
  return library.get();
}

// The outline in FreeType's form, its arrays kept per thread so a page of glyphs allocates once.
// Points and tags are written through the arrays' storage, grown ahead of each element, and
// `count` says how many are in use.
struct OutlineBuilder {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  std::size_t count = 0;
  FT_BBox box{};      // of every point, control points included
  bool open = false;  // a contour has been started and not yet ended
  Point start;
  Point current;

  void clear() {
    count = 0;
    contours.clear();
    open = false;
  }
  void end_contour() {
    if (open) contours.push_back(static_cast<short>(count - 1));
    open = false;
  }
  // Room for the most points one element adds: a curve after a close, 1 + 3.
  void reserve_element() {
    if (count + 4 <= points.size()) return;
    const std::size_t size = std::max<std::size_t>(64, points.size() * 2);
    points.resize(size);
    tags.resize(size);
  }
  void add(FT_Vector v, char tag) {
    points[count] = v;
    tags[count] = tag;
    ++count;
  }
  void measure_box() {
    FT_BBox b{std::numeric_limits<FT_Pos>::max(), std::numeric_limits<FT_Pos>::max(),
              std::numeric_limits<FT_Pos>::min(), std::numeric_limits<FT_Pos>::min()};
    for (std::size_t i = 0; i < count; ++i) {
      b.xMin = std::min(b.xMin, points[i].x);
      b.yMin = std::min(b.yMin, points[i].y);
      b.xMax = std::max(b.xMax, points[i].x);
      b.yMax = std::max(b.yMax, points[i].y);
    }
    box = b;
  }
};

// Points mapped by the matrix to the rasteriser's 26.6 grid, rounded half away from zero;
// false for a point not finite or out of reach.
class FixedMapping {
 public:
  explicit FixedMapping(const pdf_interpret::Matrix& m) noexcept
#if defined(__SSE2__)
      : xs_(_mm_set_pd(m[1], m[0])),
        ys_(_mm_set_pd(m[3], m[2])),
        shift_(_mm_set_pd(m[5], m[4])){}
#else
      : m_(m) {
  }
#endif

        bool operator()(Point p, FT_Vector& out) const noexcept {
#if defined(__SSE2__)
    // x' and y' together: transform_point's operations in its order, so the same doubles.
    const __m128d d =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(p.x), xs_), _mm_mul_pd(_mm_set1_pd(p.y), ys_)), shift_);
    const __m128d sign = _mm_set1_pd(-0.0);
    // Not below the limit (NaN included) in either: out of reach.
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, d), _mm_set1_pd(kMaxCoordinate))) != 3) return false;
    // Half with the value's sign, then truncation: -0.0 takes -0.5 where a comparison with 0
    // would give +0.5, and both truncate to 0. The values fit 32 bits (|v| < 2^20).
    const __m128d scaled = _mm_mul_pd(d, _mm_set1_pd(64.0));
    const __m128d half = _mm_or_pd(_mm_and_pd(scaled, sign), _mm_set1_pd(0.5));
    const __m128i whole = _mm_cvttpd_epi32(_mm_add_pd(scaled, half));
    out.x = _mm_cvtsi128_si32(whole);
    out.y = _mm_cvtsi128_si32(_mm_srli_si128(whole, 4));
    return true;
#else
    const Point d = pdf_interpret::transform_point(m_, p);
    if (!(std::abs(d.x) < kMaxCoordinate) || !(std::abs(d.y) < kMaxCoordinate)) return false;
    // Rounded half away from zero by a truncating conversion, which needs no library call.
    const auto fixed = [](double v) {
      const double scaled = v * 64.0;
      return static_cast<FT_Pos>(scaled + (scaled >= 0 ? 0.5 : -0.5));
    };
    out.x = fixed(d.x);
    out.y = fixed(d.y);
    return true;
#endif
  }

 private:
#if defined(__SSE2__)
  __m128d xs_;     // m[0], m[1]
  __m128d ys_;     // m[2], m[3]
  __m128d shift_;  // m[4], m[5]
#else
  pdf_interpret::Matrix m_;
#endif
};

// Path elements are told apart by their index in the variant.
static_assert(std::is_same_v<std::variant_alternative_t<0, pdf_interpret::PathElement>, el::MoveTo> &&
              std::is_same_v<std::variant_alternative_t<1, pdf_interpret::PathElement>, el::LineTo> &&
              std::is_same_v<std::variant_alternative_t<2, pdf_interpret::PathElement>, el::QuadTo> &&
              std::is_same_v<std::variant_alternative_t<3, pdf_interpret::PathElement>, el::CurveTo> &&
              std::is_same_v<std::variant_alternative_t<4, pdf_interpret::PathElement>, el::ClosePath>);

// Builds the outline; false when a point is not finite or out of reach, or there are too many.
bool build_outline(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m, OutlineBuilder& b) {
  b.clear();
  const FixedMapping to_fixed(m);
  FT_Vector v;
  // A segment after a close (or before any move) starts at the last subpath's start, as it
  // does for a PDF path.
  const auto begin_segment = [&]() {
    if (b.open) return true;
    if (!to_fixed(b.current, v)) return false;
    b.add(v, FT_CURVE_TAG_ON);
    b.open = true;
    return true;
  };
  for (const auto& element : path) {
    b.reserve_element();
    switch (element.index()) {
      case 0: {
        const auto& move = *std::get_if<el::MoveTo>(&element);
        b.end_contour();
        if (!to_fixed(move.p, v)) return false;
        b.add(v, FT_CURVE_TAG_ON);
        b.open = true;
        b.start = b.current = move.p;
        break;
      }
      case 1: {
        const auto& line = *std::get_if<el::LineTo>(&element);
        if (!begin_segment() || !to_fixed(line.p, v)) return false;
        b.add(v, FT_CURVE_TAG_ON);
        b.current = line.p;
        break;
      }
      case 2: {
        const auto& quad = *std::get_if<el::QuadTo>(&element);
        if (!begin_segment() || !to_fixed(quad.p1, v)) return false;
        b.add(v, FT_CURVE_TAG_CONIC);
        if (!to_fixed(quad.p2, v)) return false;
        b.add(v, FT_CURVE_TAG_ON);
        b.current = quad.p2;
        break;
      }
      case 3: {
        const auto& curve = *std::get_if<el::CurveTo>(&element);
        if (!begin_segment() || !to_fixed(curve.p1, v)) return false;
        b.add(v, FT_CURVE_TAG_CUBIC);
        if (!to_fixed(curve.p2, v)) return false;
        b.add(v, FT_CURVE_TAG_CUBIC);
        if (!to_fixed(curve.p3, v)) return false;
        b.add(v, FT_CURVE_TAG_ON);
        b.current = curve.p3;
        break;
      }
      default: b.end_contour(); b.current = b.start;
    }
    if (b.count > kMaxPoints) return false;
  }
  b.end_contour();
  b.measure_box();
  return true;
}

// The pixels a tile's coverage is drawn into, from the rasteriser's 8-bit bitmap of it.
void composite_tile(const SpanTarget& t, FT_Pos x, FT_Pos y, const FT_Bitmap& tile, std::uint32_t source) {
  const int pitch = -tile.pitch;
  // Rows are handed over padded to the bitmap's pitch (its padding is coverage 0, leaving those
  // pixels be) when that stays inside the target box, so the pass has no short tail.
  const int width = x + pitch <= t.x1 ? pitch : static_cast<int>(tile.width);
  for (unsigned int r = 0; r < tile.rows; ++r) {
    auto* row = reinterpret_cast<std::uint32_t*>(t.data + static_cast<std::ptrdiff_t>(y + r) * t.stride);
    composite_coverage_row(row + x, tile.buffer + static_cast<std::ptrdiff_t>(r) * pitch, width, source);
  }
}

}  // namespace

bool span_fill(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m, const pdf_interpret::RgbaColor& color,
               const SpanTarget& target) {
  FT_Library library = thread_library();
  if (!library || !target.data) return false;
  thread_local OutlineBuilder builder;
  if (!build_outline(path, m, builder)) return false;
  if (builder.contours.empty() || target.x0 >= target.x1 || target.y0 >= target.y1) return true;
  const std::uint32_t source = premultiplied_word(color);
  if (source >> 24 == 0) return true;

  FT_Outline outline{};
  outline.n_points = static_cast<short>(builder.count);
  outline.n_contours = static_cast<short>(builder.contours.size());
  outline.points = builder.points.data();
  outline.tags = builder.tags.data();
  outline.contours = builder.contours.data();
  outline.flags = FT_OUTLINE_NONE;

  // The rasteriser sweeps the whole bitmap band by band, decomposing the outline again for
  // each band: keep it to the pixels the outline's control box can touch.
  const FT_BBox& box = builder.box;
  const FT_BBox reach{std::max<FT_Pos>(target.x0, box.xMin >> 6), std::max<FT_Pos>(target.y0, box.yMin >> 6),
                      std::min<FT_Pos>(target.x1, (box.xMax + 63) >> 6),
                      std::min<FT_Pos>(target.y1, (box.yMax + 63) >> 6)};
  if (reach.xMin >= reach.xMax || reach.yMin >= reach.yMax) return true;
  // Coverage comes as an 8-bit bitmap of a tile at a time, composited row by row in one pass
  // (a callback per row of spans costs more than the spans). Its fixed pool holds a few hundred
  // pixel cells of one row, and a row wider than that with edges all along it (a long sloping
  // sliver, a fill of many stripes) fails whole, drawing nothing. Cells left of the tile fold
  // into one and those right of it are dropped, so tiles kTile pixels wide always fit; their
  // height keeps the bitmap small.
  thread_local std::vector<std::uint8_t> coverage;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA;
  FT_Bitmap tile{};
  tile.pixel_mode = FT_PIXEL_MODE_GRAY;
  tile.num_grays = 256;
  params.target = &tile;
  // The outline is moved so that each tile's corner is its origin: whole pixels, so the
  // coverage is what it would be in place.
  FT_Pos at_x = 0;
  FT_Pos at_y = 0;
  bool drawn = false;
  for (FT_Pos y = reach.yMin; y < reach.yMax; y += kTile) {
    for (FT_Pos x = reach.xMin; x < reach.xMax; x += kTile) {
      FT_Outline_Translate(&outline, (at_x - x) * 64, (at_y - y) * 64);
      at_x = x;
      at_y = y;
      tile.width = static_cast<unsigned int>(std::min<FT_Pos>(kTile, reach.xMax - x));
      tile.rows = static_cast<unsigned int>(std::min<FT_Pos>(kTile, reach.yMax - y));
      const auto pitch = (tile.width + 3) & ~3U;
      // Negative: row 0 at the top, as device rows run.
      tile.pitch = -static_cast<int>(pitch);
      coverage.assign(std::size_t{pitch} * tile.rows, 0);
      tile.buffer = coverage.data();
      const bool failed = FT_Outline_Render(library, &outline, &params) != 0;
      composite_tile(target, x, y, tile, source);
      if (failed && !drawn) return false;
      drawn = true;
    }
  }
  return true;
}

}  // namespace quirelet::pdf_raster
