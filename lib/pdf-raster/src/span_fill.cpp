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
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Point;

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

// The mapped points in FreeType's form, kept per thread so a page of glyphs allocates once.
struct MappedPoints {
  std::vector<FT_Vector> points;
  FT_BBox box{};  // of every point, control points included
};

// Points mapped by the matrix to the rasteriser's 26.6 grid, rounded half away from zero;
// false for a point not finite or out of reach.
class FixedMapping {
 public:
#if defined(__SSE2__)
  explicit FixedMapping(const pdf_interpret::Matrix& m) noexcept
      : xs_(_mm_set_pd(m[1], m[0])), ys_(_mm_set_pd(m[3], m[2])), shift_(_mm_set_pd(m[5], m[4])) {}
#else
  explicit FixedMapping(const pdf_interpret::Matrix& m) noexcept : m_(m) {}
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

// The outline's points mapped by `m`; false when one is not finite or out of reach.
bool map_points(const FlatOutline& outline, const pdf_interpret::Matrix& m, MappedPoints& mapped) {
  const FixedMapping to_fixed(m);
  const std::size_t count = outline.points.size();
  if (mapped.points.size() < count) mapped.points.resize(count);
  FT_Vector* out = mapped.points.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (!to_fixed(outline.points[i], out[i])) return false;
  }
  FT_BBox box{std::numeric_limits<FT_Pos>::max(), std::numeric_limits<FT_Pos>::max(),
              std::numeric_limits<FT_Pos>::min(), std::numeric_limits<FT_Pos>::min()};
  for (std::size_t i = 0; i < count; ++i) {
    box.xMin = std::min(box.xMin, out[i].x);
    box.yMin = std::min(box.yMin, out[i].y);
    box.xMax = std::max(box.xMax, out[i].x);
    box.yMax = std::max(box.yMax, out[i].y);
  }
  mapped.box = box;
  return true;
}

// The part of pixel `at` that lies between `from` and `to`, in 256ths.
unsigned int inside_part(FT_Pos at, double from, double to) noexcept {
  const double part = std::min(double(at) + 1.0, to) - std::max(double(at), from);
  return part <= 0.0 ? 0U : part >= 1.0 ? 256U : static_cast<unsigned int>(std::lround(part * 256.0));
}

void scale_coverage(std::uint8_t& coverage, unsigned int part) noexcept {
  coverage = static_cast<std::uint8_t>((coverage * part + 128U) >> 8);
}

// `count` bytes of coverage for the pixels from (x, y) on scaled by the clip where its sides
// cross them: the whole row above or below it, the one column each side cuts through.
void clip_row_edges(const ClipEdges& clip, FT_Pos x, FT_Pos y, std::uint8_t* row, int count) {
  const auto left = static_cast<FT_Pos>(std::floor(clip.x0));
  const auto right = static_cast<FT_Pos>(std::floor(clip.x1));
  const unsigned int row_part = inside_part(y, clip.y0, clip.y1);
  if (row_part < 256U)
    for (int i = 0; i < count; ++i) scale_coverage(row[i], row_part);
  const auto scale_column = [&](FT_Pos column) {
    const unsigned int part = inside_part(column, clip.x0, clip.x1);
    if (part < 256U && column >= x && column < x + count) scale_coverage(row[column - x], part);
  };
  scale_column(left);
  if (right != left) scale_column(right);
}

void clip_tile_edges(const ClipEdges& clip, FT_Pos x, FT_Pos y, FT_Bitmap& tile) {
  const int pitch = -tile.pitch;
  for (unsigned int r = 0; r < tile.rows; ++r)
    clip_row_edges(clip, x, y + FT_Pos(r), tile.buffer + static_cast<std::ptrdiff_t>(r) * pitch, int(tile.width));
}

// FreeType's view of the outline's tags and contours around already mapped points (it only
// reads the tags and contour ends).
FT_Outline outline_over(const FlatOutline& flat, MappedPoints& mapped) {
  FT_Outline outline{};
  outline.n_points = static_cast<short>(flat.points.size());
  outline.n_contours = static_cast<short>(flat.contours.size());
  outline.points = mapped.points.data();
  outline.tags = const_cast<char*>(flat.tags.data());
  outline.contours = const_cast<short*>(flat.contours.data());
  outline.flags = FT_OUTLINE_NONE;
  return outline;
}

// The origin's whole pixel and its position within it in quarters; none out of reach.
std::optional<std::pair<FT_Pos, std::uint8_t>> quarter_position(double v) {
  if (!(std::abs(v) < kMaxCoordinate)) return std::nullopt;
  auto whole = static_cast<FT_Pos>(std::floor(v));
  auto quarter = static_cast<int>(std::lround((v - double(whole)) * 4.0));
  if (quarter == 4) {
    ++whole;
    quarter = 0;
  }
  return std::pair{whole, static_cast<std::uint8_t>(quarter)};
}

// The outline rasterised under `linear` with its origin `quarter_x`, `quarter_y` quarters into
// pixel (0, 0); width 0 when it is bigger than a kept mask may be or the rasteriser fails.
CoverageMask make_mask(FT_Library library, const FlatOutline& flat, const std::array<double, 4>& linear,
                       std::uint8_t quarter_x, std::uint8_t quarter_y) {
  CoverageMask mask{linear, quarter_x, quarter_y, 0, 0, 0, 0, {}};
  thread_local MappedPoints mapped;
  const pdf_interpret::Matrix at{linear[0], linear[1], linear[2], linear[3], quarter_x / 4.0, quarter_y / 4.0};
  if (!map_points(flat, at, mapped)) return mask;
  const FT_BBox& box = mapped.box;
  const FT_Pos left = box.xMin >> 6, top = box.yMin >> 6;
  const FT_Pos width = ((box.xMax + 63) >> 6) - left, rows = ((box.yMax + 63) >> 6) - top;
  if (width <= 0 || rows <= 0 || width > CoverageMasks::kMaxSide || rows > CoverageMasks::kMaxSide) return mask;
  FT_Outline outline = outline_over(flat, mapped);
  FT_Outline_Translate(&outline, -left * 64, -top * 64);
  mask.coverage.assign(std::size_t(width) * std::size_t(rows), 0);
  FT_Bitmap bitmap{};
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  bitmap.num_grays = 256;
  bitmap.width = static_cast<unsigned int>(width);
  bitmap.rows = static_cast<unsigned int>(rows);
  bitmap.pitch = -static_cast<int>(width);  // row 0 at the top, as device rows run
  bitmap.buffer = mask.coverage.data();
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA;
  params.target = &bitmap;
  if (FT_Outline_Render(library, &outline, &params) != 0) return mask;
  mask.left = int(left);
  mask.top = int(top);
  mask.width = int(width);
  mask.rows = int(rows);
  return mask;
}

// The kept mask for the outline under `linear` at the quarter position, made on first use
// (the oldest given up when all places are taken); null when it cannot have one.
const CoverageMask* mask_for(FT_Library library, const FlatOutline& flat, const std::array<double, 4>& linear,
                             std::uint8_t quarter_x, std::uint8_t quarter_y, CoverageMasks& masks) {
  for (const CoverageMask& mask : masks.masks)
    if (mask.quarter_x == quarter_x && mask.quarter_y == quarter_y && mask.linear == linear)
      return mask.width > 0 ? &mask : nullptr;
  CoverageMask made = make_mask(library, flat, linear, quarter_x, quarter_y);
  CoverageMask* kept = nullptr;
  if (masks.masks.size() < CoverageMasks::kMaxMasks) {
    kept = &masks.masks.emplace_back(std::move(made));
  } else {
    kept = &masks.masks[masks.next];
    *kept = std::move(made);
    masks.next = (masks.next + 1) % CoverageMasks::kMaxMasks;
  }
  return kept->width > 0 ? kept : nullptr;
}

// The outline drawn through its kept mask; none when it has none (too big, out of reach), for
// the caller to rasterise it in place.
std::optional<bool> fill_through_mask(FT_Library library, const FlatOutline& flat, const pdf_interpret::Matrix& m,
                                      std::uint32_t source, const SpanTarget& target, CoverageMasks& masks) {
  const auto x = quarter_position(m[4]);
  const auto y = quarter_position(m[5]);
  if (!x || !y) return std::nullopt;
  const CoverageMask* mask = mask_for(library, flat, {m[0], m[1], m[2], m[3]}, x->second, y->second, masks);
  if (mask == nullptr) return std::nullopt;
  const FT_Pos x0 = x->first + mask->left, y0 = y->first + mask->top;
  if (target.inside_only &&
      (x0 < target.x0 || y0 < target.y0 || x0 + mask->width > target.x1 || y0 + mask->rows > target.y1))
    return false;
  const FT_Pos from_x = std::max<FT_Pos>(x0, target.x0), to_x = std::min<FT_Pos>(x0 + mask->width, target.x1);
  const FT_Pos from_y = std::max<FT_Pos>(y0, target.y0), to_y = std::min<FT_Pos>(y0 + mask->rows, target.y1);
  if (from_x >= to_x || from_y >= to_y || source >> 24 == 0) return true;
  const int count = int(to_x - from_x);
  thread_local std::vector<std::uint8_t> clipped;
  for (FT_Pos row = from_y; row < to_y; ++row) {
    const std::uint8_t* coverage =
        mask->coverage.data() + std::ptrdiff_t(row - y0) * mask->width + std::ptrdiff_t(from_x - x0);
    if (target.edge_clip || target.clip_coverage) {
      clipped.assign(coverage, coverage + count);
      if (target.edge_clip) clip_row_edges(*target.edge_clip, from_x, row, clipped.data(), count);
      if (target.clip_coverage) clip_row_coverage(*target.clip_coverage, from_x, row, clipped.data(), count);
      coverage = clipped.data();
    }
    composite_coverage_row(target.pixel(from_x, row), coverage, count, source);
  }
  return true;
}

// The pixels a tile's coverage is drawn into, from the rasteriser's 8-bit bitmap of it.
void composite_tile(const SpanTarget& t, FT_Pos x, FT_Pos y, const FT_Bitmap& tile, std::uint32_t source) {
  const int pitch = -tile.pitch;
  // Rows are handed over padded to the bitmap's pitch (its padding is coverage 0, leaving those
  // pixels be) when that stays inside the target box, so the pass has no short tail.
  const int width = x + pitch <= t.x1 ? pitch : static_cast<int>(tile.width);
  for (unsigned int r = 0; r < tile.rows; ++r) {
    if (t.clip_coverage)
      clip_row_coverage(*t.clip_coverage, x, y + std::ptrdiff_t(r),
                        tile.buffer + static_cast<std::ptrdiff_t>(r) * pitch, width);
    composite_coverage_row(t.pixel(x, y + std::ptrdiff_t(r)), tile.buffer + static_cast<std::ptrdiff_t>(r) * pitch,
                           width, source);
  }
}

}  // namespace

bool span_fill(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m, const pdf_interpret::RgbaColor& color,
               const SpanTarget& target) {
  thread_local FlatOutline flat;
  flatten_outline(path, flat);
  return span_fill(flat, m, color, target);
}

bool span_fill(const FlatOutline& flat, const pdf_interpret::Matrix& m, const pdf_interpret::RgbaColor& color,
               const SpanTarget& target, CoverageMasks* masks) {
  FT_Library library = thread_library();
  if (!library || !target.data || !flat.fits) return false;
  if (masks != nullptr && !flat.contours.empty()) {
    if (const auto drawn = fill_through_mask(library, flat, m, premultiplied_word(color), target, *masks))
      return *drawn;
  }
  thread_local MappedPoints mapped;
  if (!map_points(flat, m, mapped)) return false;
  if (target.inside_only && !flat.contours.empty()) {
    const FT_BBox& box = mapped.box;
    if ((box.xMin >> 6) < target.x0 || (box.yMin >> 6) < target.y0 || ((box.xMax + 63) >> 6) > target.x1 ||
        ((box.yMax + 63) >> 6) > target.y1) {
      return false;
    }
  }
  if (flat.contours.empty() || target.x0 >= target.x1 || target.y0 >= target.y1) return true;
  const std::uint32_t source = premultiplied_word(color);
  if (source >> 24 == 0) return true;

  FT_Outline outline = outline_over(flat, mapped);

  // The rasteriser sweeps the whole bitmap band by band, decomposing the outline again for
  // each band: keep it to the pixels the outline's control box can touch.
  const FT_BBox& box = mapped.box;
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
      if (target.edge_clip) clip_tile_edges(*target.edge_clip, x, y, tile);
      composite_tile(target, x, y, tile, source);
      if (failed && !drawn) return false;
      drawn = true;
    }
  }
  return true;
}

}  // namespace quirelet::pdf_raster
