// Rubber stamps: vector outlines, pictures, the four Fill & Sign icons and text stamps.
#include <algorithm>

#include "appearance_context.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot::detail {
namespace {

// Contour coordinates are fractions of the rectangle, so the stamp scales with it. With x from 100
// to 300, a stored 0.25 lands at 0.25 * 200 + 100 = 150.
DrawResult outline_stamp(AppearanceContext& ctx, const cos::CosArray& contours) {
  const Box& r = ctx.rect;
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  ctx.content += fill_color_op(ctx.color.value_or(RgbColor{}));
  for (const auto& contour : contours) {
    const cos::CosArray* items = contour.as_array();
    if (items == nullptr) continue;
    std::vector<double> numbers;
    // Items that are not numbers are left out before pairing, so the numbers after them move up
    // and pair differently.
    for (const auto& item : *items)
      if (const auto n = item.as_number()) numbers.push_back(*n);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
      append_point(ctx.content, numbers[i] * w + r.x0, numbers[i + 1] * h + r.y0, i == 0 ? "m" : "l");
    // Six numbers are three points, the least that encloses an area.
    if (numbers.size() >= 6) ctx.content += "h\n";
  }
  // All contours form one path filled by the even-odd rule, so a contour inside another cuts a
  // hole, whichever way either of them runs.
  ctx.content += "f*\n";
  return make_appearance_stream({r.x0, r.y0, r.x1, r.y1}, ctx.content, std::move(ctx.resources));
}

DrawResult picture_stamp(AppearanceContext& ctx, cos::ObjectId picture) {
  const Box& r = ctx.rect;
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  const cos::CosObject* image_flag = ctx.dict.get("QZPictureImage");
  const bool image = image_flag != nullptr && image_flag->as_bool() != nullptr && *image_flag->as_bool();
  // An image occupies a unit square in PDF, so the rectangle's size is itself the scale. Other
  // pictures have their own size, which must be divided out: 400 by 50 in a rectangle of 200 by
  // 100 gives sx = 0.5 and sy = 2. Proportions are not kept.
  double sx = w, sy = h;
  if (!image) {
    const auto size = valid_picture_size(read_number_array(ctx.dict, "QZPictureSize"));
    if (!size) return Fail{};
    sx = w / (*size)[0];
    sy = h / (*size)[1];
  }
  ctx.content += "q ";
  for (const double v : {sx, 0.0, 0.0, sy, r.x0, r.y0}) {
    append_number(ctx.content, v);
    ctx.content += ' ';
  }
  ctx.content += "cm /Pic Do Q\n";
  cos::CosDictionary xobjects;
  // The key must match the /Pic used in the content above.
  xobjects.set("Pic", cos::CosObject(picture));
  ctx.resources.set("XObject", cos::CosObject(std::move(xobjects)));
  cos::CosObject stream = make_appearance_stream({r.x0, r.y0, r.x1, r.y1}, ctx.content, std::move(ctx.resources));
  // Only images are turned; for other pictures the rotation is not read at all.
  const int rotation = image ? picture_rotation(ctx.dict) : 0;
  if (rotation != 0) {
    const double a = rotation == 180 ? -1 : 0;
    const double b = rotation == 90 ? 1 : rotation == 270 ? -1 : 0;
    // These are the cosine and sine of the angle; 90 gives 0 1 -1 0, a quarter turn
    // counter-clockwise. No offset is needed, because a PDF viewer fits the transformed bounding
    // box back into the annotation's rectangle.
    cos::CosArray matrix{cos::CosObject(a), cos::CosObject(b),   cos::CosObject(-b),
                         cos::CosObject(a), cos::CosObject(0.0), cos::CosObject(0.0)};
    stream.as_stream()->dict.set("Matrix", cos::CosObject(std::move(matrix)));
  }
  return stream;
}

// Writes into ctx.content and returns Continue, whereas the outline and picture stamps return a
// finished stream. The last branch draws the tick for whatever name remains, so draw_stamp must
// pass only the four icon names.
DrawResult icon_stamp(AppearanceContext& ctx, std::string_view name) {
  const Box& r = ctx.rect;
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  // Sizes that must not distort, such as the dot's radius and the pen width, use the shorter side.
  // In a 20 by 10 rectangle the dot has a radius of 3.
  const double m = std::min(w, h);
  const RgbColor color = ctx.color.value_or(RgbColor{});
  const double cy = r.y0 + h / 2;
  std::string& out = ctx.content;
  if (name == "QZDot") {
    const double cx = r.x0 + w / 2, radius = 0.3 * m;
    out += fill_color_op(color) + ellipse_path(cx - radius, cy - radius, cx + radius, cy + radius) + "f\n";
  } else if (name == "QZLine") {
    out += stroke_color_op(color);
    // The thickness follows the height of the rectangle but stays between 0.5 and 2.
    append_number(out, std::clamp(h, 0.5, 2.0));
    out += " w 1 J\n";
    append_point(out, r.x0, cy, "m");
    out.back() = ' ';
    append_point(out, r.x1, cy, "l S");
  } else if (name == "QZCross") {
    // The arms stop 18 percent short of each side, which leaves room for the round caps. In a 100
    // by 100 rectangle they run between 18 and 82.
    const double xa = r.x0 + 0.18 * w, ya = r.y0 + 0.18 * h, xb = r.x1 - 0.18 * w, yb = r.y1 - 0.18 * h;
    out += stroke_color_op(color);
    append_number(out, 0.12 * m);
    out += " w 1 J\n";
    append_point(out, xa, ya, "m");
    out.back() = ' ';
    append_point(out, xb, yb, "l");
    out.back() = ' ';
    append_point(out, xa, yb, "m");
    out.back() = ' ';
    append_point(out, xb, ya, "l S");
  } else {
    out += stroke_color_op(color);
    append_number(out, 0.12 * m);
    out += " w 1 J 1 j\n";
    // In a 100 by 100 rectangle the tick goes from (15,50) down to (40,20) and up to (88,85).
    append_point(out, r.x0 + 0.15 * w, r.y0 + 0.5 * h, "m");
    out.back() = ' ';
    append_point(out, r.x0 + 0.4 * w, r.y0 + 0.2 * h, "l");
    out.back() = ' ';
    append_point(out, r.x0 + 0.88 * w, r.y0 + 0.85 * h, "l S");
  }
  return Continue{};
}

}  // namespace

DrawResult draw_stamp(AppearanceContext& ctx) {
  // The order decides which source wins when several are present: outline, picture, icon, then
  // text stamp. An outline that is not an array falls through to the next.
  if (const cos::CosObject* outline = ctx.dict.get("QZOutline"))
    if (const cos::CosArray* contours = outline->as_array()) return outline_stamp(ctx, *contours);
  if (const auto picture = ctx.dict.get_reference("QZPicture")) return picture_stamp(ctx, *picture);
  const auto name = ctx.dict.get_name("Subtype") ? ctx.dict.get_name("Name") : std::nullopt;
  if (!name) return Fail{};
  if (*name == "QZDot" || *name == "QZLine" || *name == "QZCross" || *name == "QZCheck") return icon_stamp(ctx, *name);
  // A name alone does not make a text stamp; /QZStamp must also be true. Otherwise this fails,
  // even for a name that TextStampKind would know.
  const cos::CosObject* marker = ctx.dict.get("QZStamp");
  if (marker == nullptr || marker->as_bool() == nullptr || !*marker->as_bool()) return Fail{};
  const auto kind = TextStampKind::from_name(*name);
  if (!kind) return Fail{};
  std::optional<std::string> by_line;
  if (const cos::CosObject* line = ctx.dict.get("QZByLine"); line != nullptr && line->as_string() != nullptr)
    by_line = cos::decode_text_string(*line->as_string());
  // A colour set on the annotation takes precedence over the default of the stamp kind.
  const RgbColor color = ctx.color.value_or(kind->default_color());
  return build_text_stamp_appearance(*kind, ctx.rect, color, by_line, ctx.opacity, std::move(ctx.resources));
}

}  // namespace quirelet::annot::detail
