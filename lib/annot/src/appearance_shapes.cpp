// Squares, circles, lines, polygons, polylines and ink drawings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "appearance_context.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot::detail {
namespace {

// An odd number at the end has no partner and is dropped. draw_polygon rejects such input
// beforehand, while draw_ink lets it through to here.
std::vector<Point> to_points(const NumberList& numbers) {
  std::vector<Point> points;
  points.reserve(numbers.size() / 2);
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

bool all_finite(const NumberList& numbers) {
  return std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); });
}

// The two /LE names of a line: "None" twice without /LE, none when /LE is malformed.
std::optional<std::array<std::string, 2>> read_two_endings(const cos::CosDictionary& dict, bool required) {
  const cos::CosObject* le = dict.get("LE");
  if (le == nullptr) {
    // Only a required read fills in "None"; an optional one gives two empty names. Both differ
    // from nullopt, which callers treat as a failure.
    if (required) return std::array<std::string, 2>{"None", "None"};
    return std::array<std::string, 2>{};
  }
  const cos::CosArray* array = le->as_array();
  if (array == nullptr || array->size() != 2) return std::nullopt;
  const auto names = collect_names(*array);
  // One unknown name is enough to reject the pair, so no line is drawn with just half of its
  // endings.
  if (!names || has_unknown_line_ending(*names)) return std::nullopt;
  return std::array<std::string, 2>{(*names)[0], (*names)[1]};
}

std::string stroke_setup(const RgbColor& color, double w) {
  std::string out = stroke_color_op(color);
  append_number(out, w);
  out += " w 1 J 1 j\n";
  return out;
}

// The painting operator of an outline that may be stroked and filled.
std::string_view paint_op(bool stroked, bool filled, double w) {
  // In PDF a line of width 0 is still drawn, as thin as the device allows. To show no border at
  // that width the stroke is left out here: B becomes f, and S becomes n, which ends the path
  // unpainted.
  if (stroked && filled) return w > 0 ? "B\n" : "f\n";
  if (stroked) return w > 0 ? "S\n" : "n\n";
  return filled ? "f\n" : "n\n";
}

}  // namespace

DrawResult draw_square_or_circle(AppearanceContext& ctx) {
  const ColorRead interior = read_comment_color(ctx.dict, "IC");
  // An invalid /IC fails the drawing, while an absent one merely means no fill.
  if (interior.state == ColorRead::State::Invalid) return Fail{};
  const bool filled = interior.state == ColorRead::State::Color;
  // With neither border nor fill there is nothing to paint. That counts as success with no content
  // added, not as a failure.
  if (!ctx.color && !filled) return Continue{};
  const double w = ctx.border_width;
  if (filled) ctx.content += fill_color_op(interior.color);
  if (ctx.color) {
    ctx.content += stroke_color_op(*ctx.color);
    append_number(ctx.content, w);
    ctx.content += " w\n";
    ctx.content += dash_op(ctx.dict);
  }
  // Moves the outline in by half the border so that the stroke stays inside the rectangle. A width
  // of 4 on a side from 0 to 100 gives a path from 2 to 98.
  const double xa = ctx.rect.x0 + w / 2, ya = ctx.rect.y0 + w / 2;
  const double xb = ctx.rect.x1 - w / 2, yb = ctx.rect.y1 - w / 2;
  if (ctx.subtype == "Square") {
    append_number(ctx.content, xa);
    ctx.content += ' ';
    append_number(ctx.content, ya);
    ctx.content += ' ';
    append_number(ctx.content, xb - xa);
    ctx.content += ' ';
    append_number(ctx.content, yb - ya);
    ctx.content += " re\n";
  } else {
    ctx.content += ellipse_path(xa, ya, xb, yb);
  }
  ctx.content += paint_op(ctx.color.has_value(), filled, w);
  return Continue{};
}

DrawResult draw_line(AppearanceContext& ctx) {
  const auto line = read_number_array(ctx.dict, "L");
  // Exactly two finite points are needed, as NaN or infinity cannot be written as a PDF number.
  if (!line || line->size() != 4 || !all_finite(*line)) return Fail{};
  if (!ctx.color) return Fail{};
  const auto endings = read_two_endings(ctx.dict, true);
  if (!endings) return Fail{};
  const ColorRead interior = read_comment_color(ctx.dict, "IC");
  if (interior.state == ColorRead::State::Invalid) return Fail{};
  // The fill is for the endings only, as the line itself is just stroked. Without /IC they take
  // the colour of the line.
  const RgbColor fill = interior.state == ColorRead::State::Color ? interior.color : *ctx.color;
  const double w = ctx.border_width;
  const auto& l = *line;
  ctx.content += stroke_color_op(*ctx.color) + fill_color_op(fill);
  append_number(ctx.content, w);
  ctx.content += " w 1 J 1 j\n";
  ctx.content += dash_op(ctx.dict);
  append_point(ctx.content, l[0], l[1], "m");
  ctx.content.back() = ' ';
  append_point(ctx.content, l[2], l[3], "l S");
  // The dash is reset after the line and before the endings, so a dashed line still gets endings
  // with solid outlines.
  ctx.content += "[] 0 d\n";
  // Each call passes the tip first and the opposite end second. Swapping the points for the second
  // ending makes the two face away from each other.
  if (!draw_line_ending(ctx.content, (*endings)[0], l[0], l[1], l[2], l[3], w)) return Fail{};
  if (!draw_line_ending(ctx.content, (*endings)[1], l[2], l[3], l[0], l[1], w)) return Fail{};
  return Continue{};
}

DrawResult draw_polygon(AppearanceContext& ctx) {
  const auto vertices = read_number_array(ctx.dict, "Vertices");
  // At least two whole points must be present. The unchecked uses of points[1] and
  // points[points.size() - 2] further down depend on it.
  if (!vertices || vertices->size() < 4 || vertices->size() % 2 != 0 || !all_finite(*vertices)) return Fail{};
  const auto points = to_points(*vertices);
  const bool polygon = ctx.subtype == "Polygon";
  bool filled = false;
  if (polygon) {
    const ColorRead interior = read_comment_color(ctx.dict, "IC");
    if (interior.state == ColorRead::State::Invalid) return Fail{};
    if (interior.state == ColorRead::State::Color) {
      filled = true;
      // Colours are written before the path begins, because PDF does not allow colour operators
      // between building a path and painting it.
      ctx.content += fill_color_op(interior.color);
    }
  }
  std::optional<std::array<std::string, 2>> endings;
  // Endings belong to open polylines only; a polygon's /LE is not looked at.
  if (!polygon && ctx.dict.contains("LE")) {
    endings = read_two_endings(ctx.dict, false);
    if (!endings) return Fail{};
  }
  const double w = ctx.border_width;
  if (ctx.color) {
    ctx.content += stroke_setup(*ctx.color, w);
    ctx.content += dash_op(ctx.dict);
  }
  if (polygon && ctx.cloudy) {
    // The intensity stays 1 when /BE, its dictionary or a numeric /I is absent.
    double intensity = 1;
    if (const cos::CosObject* be = ctx.dict.get("BE"))
      if (const cos::CosDictionary* effect = be->dictionary_of())
        if (const cos::CosObject* i = effect->get("I"))
          if (const auto value = i->as_number()) intensity = *value;
    // NaN is handled on its own because std::clamp would pass it through. With w = 2 and intensity
    // 1 the size given to cloud_path is 1 * (3 + 6) = 9, and the limits on intensity keep it
    // between 4.5 and 18.
    const double clamped = std::isnan(intensity) ? 0.5 : std::clamp(intensity, 0.5, 2.0);
    ctx.content += cloud_path(points, clamped * (std::max(w, 0.0) * 1.5 + 6.0));
  } else {
    append_point(ctx.content, points[0].x, points[0].y, "m");
    for (std::size_t i = 1; i < points.size(); ++i) append_point(ctx.content, points[i].x, points[i].y, "l");
    // Closing the path is the only geometric difference between a polygon without clouds and a
    // polyline.
    if (polygon) ctx.content += "h\n";
  }
  ctx.content += paint_op(ctx.color.has_value(), filled, w);
  if (endings) {
    // Endings are stroked in the annotation colour, so a polyline that has /LE but no colour
    // fails, although the same polyline without /LE would succeed.
    if (!ctx.color) return Fail{};
    const ColorRead interior = read_comment_color(ctx.dict, "IC");
    if (interior.state == ColorRead::State::Invalid) return Fail{};
    const RgbColor fill = interior.state == ColorRead::State::Color ? interior.color : *ctx.color;
    ctx.content += "[] 0 d\n" + fill_color_op(fill);
    const Point& first = points.front();
    const Point& second = points[1];
    const Point& last = points.back();
    // The neighbour of each end point gives the direction of its ending. With two points,
    // before_last is the first point and last is the second, as in draw_line.
    const Point& before_last = points[points.size() - 2];
    if (!draw_line_ending(ctx.content, (*endings)[0], first.x, first.y, second.x, second.y, w)) return Fail{};
    if (!draw_line_ending(ctx.content, (*endings)[1], last.x, last.y, before_last.x, before_last.y, w)) return Fail{};
  }
  return Continue{};
}

DrawResult draw_ink(AppearanceContext& ctx) {
  const cos::CosObject* ink = ctx.dict.get("InkList");
  const cos::CosArray* strokes = ink != nullptr ? ink->as_array() : nullptr;
  if (!ctx.color || strokes == nullptr) return Fail{};
  ctx.content += stroke_setup(*ctx.color, ctx.border_width);
  for (const auto& stroke : *strokes) {
    const cos::CosArray* items = stroke.as_array();
    // A stroke that is not an array, or that holds something collect_numbers_strict refuses, fails
    // the whole drawing. An empty stroke is merely skipped.
    if (items == nullptr) return Fail{};
    const auto numbers = collect_numbers_strict(*items);
    if (!numbers) return Fail{};
    const auto points = to_points(*numbers);
    if (points.empty()) continue;
    append_point(ctx.content, points[0].x, points[0].y, "m");
    if (points.size() == 1) {
      append_point(ctx.content, points[0].x + 0.01, points[0].y, "l");
    } else if (points.size() == 2) {
      append_point(ctx.content, points[1].x, points[1].y, "l");
    } else {
      // The starting "m" has already been written, so smooth_ink_path only has to continue from
      // the first point.
      ctx.content += smooth_ink_path(points);
    }
    ctx.content += "S\n";
  }
  return Continue{};
}

}  // namespace quirelet::annot::detail
