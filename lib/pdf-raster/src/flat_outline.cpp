/*
 * Rewrites a path as the parallel point and tag arrays and the contour end indices that a FreeType
 * outline is made of, in one pass over the elements. Curves keep their control points, told apart
 * from on-curve points by tag. The result is either complete or, past the point limit, emptied
 * with `fits` false. The bounding box comes last, from the finished points.
 */
#include "quirelet/pdf-raster/flat_outline.hpp"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>
#include FT_FREETYPE_H

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Point;

// Path elements are told apart by their index in the variant.
static_assert(std::is_same_v<std::variant_alternative_t<0, pdf_interpret::PathElement>, el::MoveTo> &&
              std::is_same_v<std::variant_alternative_t<1, pdf_interpret::PathElement>, el::LineTo> &&
              std::is_same_v<std::variant_alternative_t<2, pdf_interpret::PathElement>, el::QuadTo> &&
              std::is_same_v<std::variant_alternative_t<3, pdf_interpret::PathElement>, el::CurveTo> &&
              std::is_same_v<std::variant_alternative_t<4, pdf_interpret::PathElement>, el::ClosePath>);

}  // namespace

void flatten_outline(const pdf_interpret::Path& path, FlatOutline& out) {
  out.points.clear();
  out.tags.clear();
  out.contours.clear();
  out.fits = true;
  out.box.reset();
  bool open = false;  // a contour has been started and not yet ended
  Point start;
  Point current;
  const auto add = [&](Point p, char tag) {
    out.points.push_back(p);
    out.tags.push_back(tag);
  };
  const auto end_contour = [&] {
    // FreeType wants the index of a contour's last point, not a count: a first contour of three
    // points stores 2.
    if (open) out.contours.push_back(static_cast<short>(out.points.size() - 1));
    open = false;
  };
  const auto begin_segment = [&] {
    // After a close no contour is open, so a segment without its own move first repeats the
    // current point as the new contour's start.
    if (open) return;
    add(current, FT_CURVE_TAG_ON);
    open = true;
  };
  for (const auto& element : path) {
    switch (element.index()) {
      case 0: {
        const auto& move = *std::get_if<el::MoveTo>(&element);
        end_contour();
        add(move.p, FT_CURVE_TAG_ON);
        open = true;
        start = current = move.p;
        break;
      }
      case 1: {
        const auto& line = *std::get_if<el::LineTo>(&element);
        begin_segment();
        add(line.p, FT_CURVE_TAG_ON);
        current = line.p;
        break;
      }
      case 2: {
        const auto& quad = *std::get_if<el::QuadTo>(&element);
        begin_segment();
        add(quad.p1, FT_CURVE_TAG_CONIC);
        add(quad.p2, FT_CURVE_TAG_ON);
        current = quad.p2;
        break;
      }
      case 3: {
        const auto& curve = *std::get_if<el::CurveTo>(&element);
        begin_segment();
        add(curve.p1, FT_CURVE_TAG_CUBIC);
        add(curve.p2, FT_CURVE_TAG_CUBIC);
        add(curve.p3, FT_CURVE_TAG_ON);
        current = curve.p3;
        break;
      }
      // No point is added, since FreeType joins a contour's last point to its first itself.
      default: end_contour(); current = start;
    }
    if (out.points.size() > FlatOutline::kMaxPoints) {
      out.points.clear();
      out.tags.clear();
      out.contours.clear();
      out.fits = false;
      return;
    }
  }
  end_contour();
  if (out.points.empty()) return;
  // Control points count too, so the box encloses each curve but can be larger than it.
  pdf_interpret::Rect box{out.points[0].x, out.points[0].y, out.points[0].x, out.points[0].y};
  for (const Point& p : out.points) {
    // One NaN or infinite coordinate leaves the box unset, while the points stay and `fits`
    // remains true.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  out.box = box;
}

}  // namespace quirelet::pdf_raster
