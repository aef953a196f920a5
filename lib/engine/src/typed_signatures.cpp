// Page rotations turn the displayed page clockwise, so the strokes are turned the other way in
// PDF space; the anchor matches where an image signature is placed for the same click.
#include "quirelet/engine/typed_signatures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/annot/delete.hpp"
#include "quirelet/fonts/glyph_outline.hpp"

namespace quirelet::engine {

std::optional<std::vector<annot::Stroke>> typed_signature_strokes(std::string_view text, annot::Point origin,
                                                                  double height, std::uint32_t rotation) {
  if (!std::isfinite(height) || height <= 0) return std::nullopt;
  const fonts::SignatureOutline outline = fonts::draw_signature_text_outlines(text);
  const auto [min_x, min_y, max_x, max_y] = fonts::outline_bounds(outline);
  // Written as negated comparisons so that a NaN extent is refused too; a zero height would
  // otherwise be divided by in the scale.
  if (!(max_x - min_x > 0) || !(max_y - min_y > 0)) return std::nullopt;
  const double scale = height / (max_y - min_y);
  const double middle_y = (min_y + max_y) / 2;
  // Turns counterclockwise by quarter turns: at 90, (1, 0) becomes (0, 1). 450 counts as 90, while
  // an angle such as 45 leaves the point unturned.
  const auto turn = [rotation](double u, double v) -> annot::Point {
    switch (rotation % 360) {
      case 90: return {-v, u};
      case 180: return {-u, -v};
      case 270: return {v, -u};
      default: return {u, v};
    }
  };
  std::vector<annot::Stroke> strokes;
  strokes.reserve(outline.contours.size());
  for (const fonts::Contour& contour : outline.contours) {
    annot::Stroke stroke;
    stroke.reserve(contour.size());
    for (const fonts::OutlinePoint& point : contour) {
      // The outline's left edge and vertical middle move to zero before turning, so the origin is
      // the middle of the left edge at rotation 0. With y from 0 to 50 and height 100, the scale
      // is 2 and y runs from -50 to 50.
      const annot::Point turned = turn((point.x - min_x) * scale, (point.y - middle_y) * scale);
      stroke.push_back({origin.x + turned.x, origin.y + turned.y});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

std::optional<annot::PlacedSignature> typed_signature_comment(std::string_view text, annot::Point origin, double height,
                                                              std::uint32_t rotation) {
  auto outline = typed_signature_strokes(text, origin, height, rotation);
  if (!outline) return std::nullopt;
  const auto bounds = annot::strokes_bounds(*outline);
  // Both extents divide below, so a flat or missing box ends here.
  if (!bounds || !(bounds->x1 > bounds->x0) || !(bounds->y1 > bounds->y0)) return std::nullopt;
  for (annot::Stroke& stroke : *outline) {
    for (annot::Point& p : stroke) {
      // Points become fractions of the box, from 0 to 1; the corners returned with them keep
      // position and size.
      p = {(p.x - bounds->x0) / (bounds->x1 - bounds->x0), (p.y - bounds->y0) / (bounds->y1 - bounds->y0)};
    }
  }
  return annot::PlacedSignature{{bounds->x0, bounds->y0}, {bounds->x1, bounds->y1}, std::move(*outline)};
}

}  // namespace quirelet::engine
