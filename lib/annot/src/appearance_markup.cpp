// Highlights, underlines, strike-outs, squiggles and redaction marks over /QuadPoints.
#include <algorithm>
#include <cmath>

#include "appearance_context.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot::detail {
namespace {

// Squiggles longer than this many zigzag steps are drawn coarser rather than without end.
constexpr double kMaxSquiggleSteps = 10000;

// Accepts the array only when its length is a non-zero multiple of eight, so one incomplete quad
// rejects the whole list. Both drawing methods depend on this: they step by eight and index q[0]
// to q[7] with no further check.
std::optional<NumberList> read_quads(const cos::CosDictionary& dict) {
  auto quads = read_number_array(dict, "QuadPoints");
  if (!quads || quads->size() < 8 || quads->size() % 8 != 0) return std::nullopt;
  return quads;
}

// Visits the corners in the order 0, 1, 3, 2, because the last two points are stored left to right
// like the first two. For (0,1) (1,1) (0,0) (1,0) the path runs (0,1), (1,1), (1,0), (0,0); stored
// order would cross itself.
void quad_outline(std::string& out, const double* q, std::string_view paint) {
  append_number(out, q[0]);
  out += ' ';
  append_number(out, q[1]);
  out += " m ";
  for (const int i : {2, 6, 4}) {
    append_number(out, q[i]);
    out += ' ';
    append_number(out, q[i + 1]);
    out += " l ";
  }
  out += paint;
}

// t is the height of the mark as a fraction, 0 on the edge q[4..7] and 1 on the edge q[0..3], so
// the line follows a slanted quad. With d = 10 and t = 0.08 it lies 0.8 above the lower edge and
// is 0.7 wide.
void straight_mark(std::string& out, const RgbColor& color, const double* q, double t, double d) {
  const double lw = std::clamp(0.07 * d, 0.5, 3.0);
  out += stroke_color_op(color);
  append_number(out, lw);
  out += " w\n";
  const double xs = q[4] + t * (q[0] - q[4]), ys = q[5] + t * (q[1] - q[5]);
  const double xe = q[6] + t * (q[2] - q[6]), ye = q[7] + t * (q[3] - q[7]);
  append_point(out, xs, ys, "m");
  out.back() = ' ';
  append_point(out, xe, ye, "l S");
}

void squiggle(std::string& out, const RgbColor& color, const double* q, double d, double ux, double uy) {
  const double amplitude = std::max(0.06 * d, 0.75);
  const double step = std::max(0.25 * d, 1.5);
  const double length = std::hypot(q[6] - q[4], q[7] - q[5]);
  double steps = std::ceil(length / step);
  // The negated test also catches NaN, and a zero-length edge becomes one step, so the division by
  // n below never divides by zero.
  if (!(steps >= 1)) steps = 1;
  // The cap has to come before the cast, since converting a double too large for int is undefined.
  steps = std::min(steps, kMaxSquiggleSteps);
  const auto n = static_cast<int>(steps);
  const double lw = std::clamp(0.05 * d, 0.5, 2.0);
  out += stroke_color_op(color);
  append_number(out, lw);
  out += " w 1 j\n";
  for (int i = 0; i <= n; ++i) {
    const double f = static_cast<double>(i) / n;
    // Even points are lifted by twice the amplitude along (ux, uy) and odd ones stay on the lower
    // edge. With d = 12 and length 30 the step is 3, giving 10 steps with peaks 1.5 high.
    const double o = i % 2 == 0 ? 2 * amplitude : 0;
    const double x = q[4] + f * (q[6] - q[4]) + o * ux;
    const double y = q[5] + f * (q[7] - q[5]) + o * uy;
    append_point(out, x, y, i == 0 ? "m" : "l");
  }
  out += "S\n";
}

}  // namespace

DrawResult draw_text_markup(AppearanceContext& ctx) {
  const auto quads = read_quads(ctx.dict);
  if (!quads || !ctx.color) return Fail{};
  for (std::size_t at = 0; at < quads->size(); at += 8) {
    const double* q = quads->data() + at;
    double d = std::hypot(q[0] - q[4], q[1] - q[5]);
    // A quad with no height keeps straight up as its direction, which avoids dividing by zero.
    double ux = 0, uy = 1;
    if (d > 0) {
      ux = (q[0] - q[4]) / d;
      uy = (q[1] - q[5]) / d;
    }
    if (ctx.subtype == "Highlight") {
      ctx.content += fill_color_op(*ctx.color);
      quad_outline(ctx.content, q, "h f\n");
    } else if (ctx.subtype == "Underline") {
      straight_mark(ctx.content, *ctx.color, q, 0.08, d);
    } else if (ctx.subtype == "StrikeOut") {
      straight_mark(ctx.content, *ctx.color, q, 0.42, d);
    } else {
      squiggle(ctx.content, *ctx.color, q, d, ux, uy);
    }
  }
  return Continue{};
}

DrawResult draw_redact(AppearanceContext& ctx) {
  const auto quads = read_quads(ctx.dict);
  if (!quads) return Fail{};
  ctx.content += stroke_color_op(ctx.color.value_or(RgbColor{0.89, 0.13, 0.13}));
  ctx.content += "1 w\n";
  for (std::size_t at = 0; at < quads->size(); at += 8) quad_outline(ctx.content, quads->data() + at, "h S\n");
  return Continue{};
}

}  // namespace quirelet::annot::detail
