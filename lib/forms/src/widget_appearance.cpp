/*
 * Turns a widget's rectangle, rotation and caption into form streams, and builds the on and off
 * appearance of check boxes and radio buttons. Content is drawn upright from 0 0 to width height,
 * and the form's matrix does the turning, so the code that draws frames and marks needs no
 * knowledge of rotation. build_check_appearance ties the steps together: geometry first, then the
 * frame for that size, then the mark chosen from the caption, then two streams stored in the
 * document. The geometry and stream helpers also serve the code that draws push buttons and
 * signature fields.
 */
#include "widget_appearance.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "widget_border.hpp"

namespace quirelet::forms::detail {

// A quarter turn swaps the form's width and height, and the last two matrix numbers shift the
// turned form back into the positive quadrant. For a 100 by 20 rectangle at 90 the form is 20 by
// 100, and its corner (20, 100) lands on (-100 + 100, 20) = (0, 20). A rotation other than 90, 180
// or 270 counts as upright, and a rectangle with reversed corners gets size 1.
AppearanceGeometry appearance_geometry(const std::array<double, 4>& rect, std::int64_t rotation) {
  const double w = std::max(rect[2] - rect[0], 1.0);
  const double h = std::max(rect[3] - rect[1], 1.0);
  switch (rotation) {
    case 90: return {std::array{0.0, 1.0, -1.0, 0.0, w, 0.0}, h, w};
    case 180: return {std::array{-1.0, 0.0, 0.0, -1.0, w, h}, w, h};
    case 270: return {std::array{0.0, -1.0, 1.0, 0.0, 0.0, h}, h, w};
    default: return {std::nullopt, w, h};
  }
}

void set_bbox_and_matrix(cos::CosDictionary& form, const AppearanceGeometry& geometry) {
  form.set("BBox", cos::CosObject(cos::CosArray{cos::CosObject(0.0), cos::CosObject(0.0),
                                                cos::CosObject(geometry.width), cos::CosObject(geometry.height)}));
  if (!geometry.matrix) return;
  cos::CosArray matrix;
  for (const double x : *geometry.matrix) matrix.emplace_back(x);
  form.set("Matrix", cos::CosObject(std::move(matrix)));
}

cos::CosObject form_xobject_stream(const AppearanceGeometry& geometry, std::string_view content,
                                   std::optional<cos::CosDictionary> resources) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Form"));
  set_bbox_and_matrix(dict, geometry);
  if (resources) dict.set("Resources", cos::CosObject(std::move(*resources)));
  return cos::CosObject(cos::CosStream::new_flate(std::move(dict), base::byte_view(content)));
}

namespace {

// The one character of the widget's /MK caption, if it has one.
std::optional<char> caption_character(const cos::CosDocument& doc, const cos::CosDictionary& widget) {
  const cos::CosObject* mk = widget.get("MK");
  if (mk == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*mk);
  const cos::CosDictionary* mk_dict = resolved->dictionary_of();
  const cos::CosObject* caption = mk_dict != nullptr ? mk_dict->get("CA") : nullptr;
  if (caption == nullptr) return std::nullopt;
  const cos::ObjectRef text_object = doc.resolve(*caption);
  const cos::CosString* text = text_object->as_string();
  if (text == nullptr) return std::nullopt;
  const std::string decoded = cos::decode_text_string(*text);
  // Styles are told apart by a single byte, so an empty or longer caption such as "44" counts as
  // none and leaves the choice to the field kind.
  if (decoded.size() != 1) return std::nullopt;
  return decoded[0];
}

}  // namespace

CheckStyle read_check_style(const cos::CosDocument& doc, const cos::CosDictionary& widget, FieldKind kind) {
  // The kind matters just when the caption names no style: a radio button captioned "4" still gets
  // a check.
  const CheckStyle fallback = kind == FieldKind::Radio ? CheckStyle::Circle : CheckStyle::Check;
  const std::optional<char> caption = caption_character(doc, widget);
  if (!caption) return fallback;
  switch (*caption) {
    case '4': return CheckStyle::Check;
    case 'l': return CheckStyle::Circle;
    case '8': return CheckStyle::Cross;
    case 'u': return CheckStyle::Diamond;
    case 'n': return CheckStyle::Square;
    case 'H': return CheckStyle::Star;
    default: return fallback;
  }
}

std::string_view check_character(CheckStyle style) noexcept {
  switch (style) {
    case CheckStyle::Check: return "4";
    case CheckStyle::Circle: return "l";
    case CheckStyle::Cross: return "8";
    case CheckStyle::Diamond: return "u";
    case CheckStyle::Square: return "n";
    case CheckStyle::Star: return "H";
  }
  // Reached when the value is none of the six enumerators above; the switch has no default.
  return "4";
}

namespace {

std::string num(double value) {
  return annot::format_number(value);
}

// The mark of the on state as black vector paths sized from the box's smaller side `s` and
// centred at (cx, cy): the appearance needs no font, and looks the same in every reader.
std::string mark_content(CheckStyle style, double s, double cx, double cy) {
  switch (style) {
    case CheckStyle::Check: {
      const double lw = std::max(0.1 * s, 1.0);
      // With s = 20 centred at (10, 10) the stroke is 2 wide and runs from (4.4, 10) down to (8.4,
      // 5.6) and up to (16, 15).
      return "0 G\n" + num(lw) + " w 1 J 1 j\n" + num(cx - 0.28 * s) + " " + num(cy) + " m " + num(cx - 0.08 * s) +
             " " + num(cy - 0.22 * s) + " l " + num(cx + 0.3 * s) + " " + num(cy + 0.25 * s) + " l S\n";
    }
    case CheckStyle::Circle: {
      const double r = 0.25 * s;
      // Distance of the control points from the ends of each quarter arc, which makes four Bézier
      // curves look like a circle. For s = 20, r is 5 and k about 2.76.
      const double k = 0.5523 * r;
      const auto point = [](double x, double y) { return num(x) + " " + num(y) + " "; };
      return "0 g\n" + point(cx + r, cy) + "m " + point(cx + r, cy + k) + point(cx + k, cy + r) + point(cx, cy + r) +
             "c " + point(cx - k, cy + r) + point(cx - r, cy + k) + point(cx - r, cy) + "c " + point(cx - r, cy - k) +
             point(cx - k, cy - r) + point(cx, cy - r) + "c " + point(cx + k, cy - r) + point(cx + r, cy - k) +
             point(cx + r, cy) + "c f\n";
    }
    case CheckStyle::Cross: {
      const double lw = std::max(0.1 * s, 1.0);
      const double d = 0.25 * s;
      return "0 G\n" + num(lw) + " w 1 J\n" + num(cx - d) + " " + num(cy - d) + " m " + num(cx + d) + " " +
             num(cy + d) + " l S\n" + num(cx - d) + " " + num(cy + d) + " m " + num(cx + d) + " " + num(cy - d) +
             " l S\n";
    }
    case CheckStyle::Diamond: {
      const double d = 0.3 * s;
      const std::pair<double, double> corners[] = {{cx, cy + d}, {cx + d, cy}, {cx, cy - d}, {cx - d, cy}};
      return fill_polygon_content(corners);
    }
    case CheckStyle::Square: {
      const double d = 0.22 * s;
      return "0 g\n" + num(cx - d) + " " + num(cy - d) + " " + num(2 * d) + " " + num(2 * d) + " re f\n";
    }
    case CheckStyle::Star: {
      constexpr double kPi = 3.14159265358979323846;
      const double outer = 0.32 * s;
      std::vector<std::pair<double, double>> points;
      // Points lie 36 degrees apart, starting straight up at 90. Even ones sit on the outer radius
      // and odd ones on the inner, which gives five tips; for s = 20 the radii are 6.4 and about
      // 2.44.
      for (int i = 0; i < 10; ++i) {
        const double angle = (90.0 + 36.0 * i) * kPi / 180.0;
        const double distance = i % 2 == 0 ? outer : 0.382 * outer;
        points.emplace_back(cx + distance * std::cos(angle), cy + distance * std::sin(angle));
      }
      return fill_polygon_content(points);
    }
  }
  return {};
}

}  // namespace

std::string fill_polygon_content(std::span<const std::pair<double, double>> points) {
  std::string content = "0 g\n";
  // The first point must open the path with "m" before a line can be drawn. The closing "h" joins
  // the last point to the first, so callers don't repeat the first point.
  for (std::size_t i = 0; i < points.size(); ++i) {
    content += num(points[i].first) + " " + num(points[i].second) + (i == 0 ? " m " : " l ");
  }
  return content + "h f\n";
}

cos::ObjectId add_form_xobject(cos::CosDocument& doc, const AppearanceGeometry& geometry, std::string content) {
  // Streams are always indirect objects; the state dictionary refers to them.
  return {add_object(doc, form_xobject_stream(geometry, content, std::nullopt)), 0};
}

cos::CosDictionary build_check_appearance(cos::CosDocument& doc, const FieldWidget& widget, FieldKind kind,
                                          std::string_view on_state) {
  const cos::ObjectRef object = doc.get_object(widget.id.number);
  // An object that is not a dictionary is treated as an empty one: the widget then has no frame
  // and gets the default mark for its kind.
  const cos::CosDictionary widget_dict =
      object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
  const AppearanceGeometry geometry = appearance_geometry(widget.rect, widget.rotation);
  const double w = geometry.width;
  const double h = geometry.height;
  const BorderDrawing frame = widget_border_and_background(doc, widget_dict, w, h);
  // The mark is sized from the shorter side and centred on the whole form, ignoring the border's
  // inset. A 30 by 18 form gets s = 18 around (15, 9).
  const std::string mark = mark_content(read_check_style(doc, widget_dict, kind), std::min(w, h), w / 2, h / 2);
  // Both states begin with the same frame, so toggling the widget changes nothing but the mark.
  const cos::ObjectId on = add_form_xobject(doc, geometry, frame.content + mark);
  const cos::ObjectId off = add_form_xobject(doc, geometry, frame.content);
  cos::CosDictionary states;
  states.set(name_bytes_from_text(on_state), cos::CosObject(on));
  states.set("Off", cos::CosObject(off));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return appearance;
}

}  // namespace quirelet::forms::detail
