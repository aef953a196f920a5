#include "span_fill.hpp"

#include <ft2build.h>

#include "pixel_math.hpp"
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Point;

// FreeType's outline counts points and contours in shorts, and spans give x in a short.
constexpr std::size_t kMaxPoints = std::numeric_limits<short>::max();
// The widest column of pixels handed to the rasteriser at once.
constexpr FT_Pos kStrip = 256;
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
struct OutlineBuilder {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  FT_BBox box{};      // of every point, control points included
  bool open = false;  // a contour has been started and not yet ended
  Point start;
  Point current;

  void clear() {
    box = {std::numeric_limits<FT_Pos>::max(), std::numeric_limits<FT_Pos>::max(), std::numeric_limits<FT_Pos>::min(),
           std::numeric_limits<FT_Pos>::min()};
    points.clear();
    tags.clear();
    contours.clear();
    open = false;
  }
  void end_contour() {
    if (open) contours.push_back(static_cast<short>(points.size() - 1));
    open = false;
  }
  void add(FT_Vector v, char tag) {
    box.xMin = std::min(box.xMin, v.x);
    box.yMin = std::min(box.yMin, v.y);
    box.xMax = std::max(box.xMax, v.x);
    box.yMax = std::max(box.yMax, v.y);
    points.push_back(v);
    tags.push_back(tag);
  }
};

bool to_fixed(const pdf_interpret::Matrix& m, Point p, FT_Vector& out) noexcept {
  const Point d = pdf_interpret::transform_point(m, p);
  if (!(std::abs(d.x) < kMaxCoordinate) || !(std::abs(d.y) < kMaxCoordinate)) return false;
  // Rounded half away from zero by a truncating conversion, which needs no library call.
  const auto fixed = [](double v) {
    const double scaled = v * 64.0;
    return static_cast<FT_Pos>(scaled + (scaled >= 0 ? 0.5 : -0.5));
  };
  out.x = fixed(d.x);
  out.y = fixed(d.y);
  return true;
}

// Builds the outline; false when a point is not finite or out of reach, or there are too many.
bool build_outline(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m, OutlineBuilder& b) {
  b.clear();
  FT_Vector v;
  // A segment after a close (or before any move) starts at the last subpath's start, as it
  // does for a PDF path.
  const auto begin_segment = [&]() {
    if (b.open) return true;
    if (!to_fixed(m, b.current, v)) return false;
    b.add(v, FT_CURVE_TAG_ON);
    b.open = true;
    return true;
  };
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      b.end_contour();
      if (!to_fixed(m, move->p, v)) return false;
      b.add(v, FT_CURVE_TAG_ON);
      b.open = true;
      b.start = b.current = move->p;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      if (!begin_segment() || !to_fixed(m, line->p, v)) return false;
      b.add(v, FT_CURVE_TAG_ON);
      b.current = line->p;
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      if (!begin_segment() || !to_fixed(m, quad->p1, v)) return false;
      b.add(v, FT_CURVE_TAG_CONIC);
      if (!to_fixed(m, quad->p2, v)) return false;
      b.add(v, FT_CURVE_TAG_ON);
      b.current = quad->p2;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      if (!begin_segment() || !to_fixed(m, curve->p1, v)) return false;
      b.add(v, FT_CURVE_TAG_CUBIC);
      if (!to_fixed(m, curve->p2, v)) return false;
      b.add(v, FT_CURVE_TAG_CUBIC);
      if (!to_fixed(m, curve->p3, v)) return false;
      b.add(v, FT_CURVE_TAG_ON);
      b.current = curve->p3;
    } else {
      b.end_contour();
      b.current = b.start;
    }
    if (b.points.size() > kMaxPoints) return false;
  }
  b.end_contour();
  return true;
}

struct SpanContext {
  std::uint32_t source = 0;  // premultiplied 0xAARRGGBB
  SpanTarget target;
};

void composite_spans(int y, int count, const FT_Span* spans, void* user) {
  const auto& context = *static_cast<const SpanContext*>(user);
  const SpanTarget& t = context.target;
  if (y < t.y0 || y >= t.y1) return;
  auto* row = reinterpret_cast<std::uint32_t*>(t.data + static_cast<std::ptrdiff_t>(y) * t.stride);
  const std::uint32_t source = context.source;
  const bool opaque = source >> 24 == 255;
  for (int i = 0; i < count; ++i) {
    const int x0 = std::max<int>(spans[i].x, t.x0);
    const int x1 = std::min<int>(spans[i].x + spans[i].len, t.x1);
    if (x0 >= x1) continue;
    const std::uint32_t coverage = spans[i].coverage;
    if (coverage == 255 && opaque) {
      std::fill(row + x0, row + x1, source);
      continue;
    }
    // Source over with the source scaled by the coverage.
    const std::uint32_t scaled = mul_pair(source, coverage) | (mul_pair(source >> 8, coverage) << 8);
    for (int x = x0; x < x1; ++x) row[x] = over(scaled, row[x]);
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
  SpanContext context;
  context.target = target;
  context.source = premultiplied_word(color);
  if (context.source >> 24 == 0) return true;

  FT_Outline outline{};
  outline.n_points = static_cast<short>(builder.points.size());
  outline.n_contours = static_cast<short>(builder.contours.size());
  outline.points = builder.points.data();
  outline.tags = builder.tags.data();
  outline.contours = builder.contours.data();
  outline.flags = FT_OUTLINE_NONE;

  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = composite_spans;
  params.user = &context;
  // The rasteriser sweeps the whole clip box band by band, decomposing the outline again for
  // each band: keep it to the pixels the outline's control box can touch.
  const FT_BBox& box = builder.box;
  const FT_BBox reach{std::max<FT_Pos>(target.x0, box.xMin >> 6), std::max<FT_Pos>(target.y0, box.yMin >> 6),
                      std::min<FT_Pos>(target.x1, (box.xMax + 63) >> 6),
                      std::min<FT_Pos>(target.y1, (box.yMax + 63) >> 6)};
  if (reach.xMin >= reach.xMax || reach.yMin >= reach.yMax) return true;
  // Its fixed pool holds a few hundred pixel cells of one row, and a row wider than that with
  // edges all along it (a long sloping sliver, a fill of many stripes) fails whole, drawing
  // nothing. Cells left of the clip box fold into one and those right of it are dropped, so
  // columns of kStrip pixels at a time always fit.
  bool drawn = false;
  for (FT_Pos x = reach.xMin; x < reach.xMax; x += kStrip) {
    params.clip_box = {x, reach.yMin, std::min<FT_Pos>(x + kStrip, reach.xMax), reach.yMax};
    if (FT_Outline_Render(library, &outline, &params) != 0 && !drawn) return false;
    drawn = true;
  }
  return true;
}

}  // namespace quirelet::pdf_raster
