/*
 * Draws the shape at one end of a line as PDF path operators, sized from the line width and, where
 * the shape has a direction, turned along the line. The text is built in a local string and
 * appended to the caller's content only at the end, so a refused call leaves that content as it
 * was. Colours and line width are not set here and must already be in force in the content stream.
 */
#include <cmath>
#include <initializer_list>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot {
namespace {

// Writes "x y op " pairs: points joined with their operators.
void point(std::string& out, double x, double y, std::string_view op) {
  append_number(out, x);
  out += ' ';
  append_number(out, y);
  out += ' ';
  out += op;
}

// (ux, uy) must be a unit vector. The two barbs have length s and lie 30 degrees to either side of
// it, with the tip at (x, y). With the tip at 0 0, direction (1, 0) and s 9 they end near (7.79,
// 4.5) and (7.79, -4.5). A closed arrow is filled and stroked, an open one only stroked.
void arrow(std::string& out, double x, double y, double ux, double uy, double s, bool closed) {
  constexpr double c30 = 0.8660254037844387;
  constexpr double s30 = 0.49999999999999994;
  const double a1x = x + s * (c30 * ux - s30 * uy);
  const double a1y = y + s * (c30 * uy + s30 * ux);
  const double a2x = x + s * (c30 * ux + s30 * uy);
  const double a2y = y + s * (c30 * uy - s30 * ux);
  point(out, a1x, a1y, "m ");
  point(out, x, y, "l ");
  point(out, a2x, a2y, "l ");
  out += closed ? "h B\n" : "S\n";
}

}  // namespace

// (x, y) is the decorated end and the toward point gives the direction into the line. True with
// nothing appended means there is nothing to draw; false means an unknown style or unusable
// numbers.
bool draw_line_ending(std::string& content, std::string_view style, double x, double y, double toward_x,
                      double toward_y, double width) {
  if (style == "None") return true;
  if (!is_known_line_ending(style)) return false;
  const double dx = toward_x - x;
  const double dy = toward_y - y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const double d = std::hypot(dx, dy);
  if (!std::isfinite(d)) return false;
  // Both points coincide, so there is no direction, and dividing by d below would give NaN.
  if (d == 0) return true;
  const double w = std::isnan(width) || width < 0 ? 0.0 : width;
  // Size grows with the line but never drops below 6: width 1 gives s 9 and h 4.5, and a negative
  // or NaN width gives 6.
  const double s = 3 * w + 6;
  if (std::isinf(s)) return false;
  const double ux = dx / d;
  const double uy = dy / d;
  const double h = s / 2;
  constexpr double q = 0.7071067811865476;
  std::string out;
  switch (*LineEnding::from_name(style)) {
    case LineEnding::None: return true;
    case LineEnding::Square:
      // The empty operator leaves just the corner "x y " so that width and height can follow
      // before re. The square stays parallel to the axes whatever the line's direction.
      point(out, x - h, y - h, "");
      append_number(out, s);
      out += ' ';
      append_number(out, s);
      out += " re h B\n";
      break;
    case LineEnding::Circle:
      out += ellipse_path(x - h, y - h, x + h, y + h);
      out += "B\n";
      break;
    case LineEnding::Diamond:
      // Corners lie h along and h across the line, so unlike the square this shape turns with it.
      point(out, x + h * ux, y + h * uy, "m ");
      point(out, x - h * uy, y + h * ux, "l ");
      point(out, x - h * ux, y - h * uy, "l ");
      point(out, x + h * uy, y - h * ux, "l ");
      out += "h B\n";
      break;
    case LineEnding::OpenArrow: arrow(out, x, y, ux, uy, s, false); break;
    case LineEnding::ClosedArrow: arrow(out, x, y, ux, uy, s, true); break;
    // Negating the direction puts the barbs outside the line, with the tip still on its end.
    case LineEnding::ROpenArrow: arrow(out, x, y, -ux, -uy, s, false); break;
    case LineEnding::RClosedArrow: arrow(out, x, y, -ux, -uy, s, true); break;
    case LineEnding::Butt:
      point(out, x + h * uy, y - h * ux, "m ");
      point(out, x - h * uy, y + h * ux, "l S\n");
      break;
    case LineEnding::Slash: {
      const double a = h * q * (ux - uy);
      const double b = h * q * (ux + uy);
      point(out, x - a, y + b, "m ");
      point(out, x + a, y - b, "l S\n");
      break;
    }
  }
  content += out;
  return true;
}

}  // namespace quirelet::annot
