#include "widget_appearance.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "widget_border.hpp"

namespace quirelet::forms::detail {

namespace {

cos::CosObject matrix_for(std::int64_t rotation, double w, double h) {
  auto array = [](double a, double b, double c, double d, double e, double f) {
    return cos::CosObject(cos::CosArray{cos::CosObject(a), cos::CosObject(b), cos::CosObject(c), cos::CosObject(d),
                                        cos::CosObject(e), cos::CosObject(f)});
  };
  if (rotation == 90) return array(0, 1, -1, 0, h, 0);
  if (rotation == 180) return array(-1, 0, 0, -1, w, h);
  return array(0, -1, 1, 0, 0, w);
}

}  // namespace

std::pair<double, double> widget_extent(const FieldWidget& widget) {
  const double w = std::max(widget.rect[2] - widget.rect[0], 1.0);
  const double h = std::max(widget.rect[3] - widget.rect[1], 1.0);
  if (widget.rotation == 90 || widget.rotation == 270) return {h, w};
  return {w, h};
}

cos::CosObject appearance_form(const FieldWidget& widget, double w, double h, std::string_view content,
                               cos::CosDictionary resources) {
  cos::CosObject stream = annot::make_appearance_stream({0, 0, w, h}, content, std::move(resources));
  if (widget.rotation != 0) stream.as_stream()->dict.set("Matrix", matrix_for(widget.rotation, w, h));
  return stream;
}

CheckStyle read_check_style(const cos::CosDocument& doc, const cos::CosDictionary& widget, FieldKind kind) {
  const CheckStyle fallback = kind == FieldKind::Radio ? CheckStyle::Circle : CheckStyle::Check;
  const cos::CosObject* mk = widget.get("MK");
  if (mk == nullptr) return fallback;
  const cos::ObjectRef resolved = doc.resolve(*mk);
  const cos::CosDictionary* mk_dict = resolved->dictionary_of();
  const cos::CosObject* caption = mk_dict != nullptr ? mk_dict->get("CA") : nullptr;
  if (caption == nullptr) return fallback;
  const cos::ObjectRef text_object = doc.resolve(*caption);
  const cos::CosString* text = text_object->as_string();
  if (text == nullptr) return fallback;
  const std::string decoded = cos::decode_text_string(*text);
  if (decoded.size() != 1) return fallback;
  switch (decoded[0]) {
    case '4': return CheckStyle::Check;
    case 'l': return CheckStyle::Circle;
    case '8': return CheckStyle::Cross;
    case 'u': return CheckStyle::Diamond;
    case 'n': return CheckStyle::Square;
    case 'H': return CheckStyle::Star;
    default: return fallback;
  }
}

namespace {

std::string num(double value) {
  return annot::format_number(value);
}

std::string fill_polygon_content(std::span<const std::pair<double, double>> points) {
  std::string out = "0 g\n";
  for (std::size_t i = 0; i < points.size(); ++i)
    out += num(points[i].first) + " " + num(points[i].second) + (i == 0 ? " m " : " l ");
  return out + "h f\n";
}

// The mark of each style as black paths sized from the smaller side of the widget box.
std::string check_mark(CheckStyle style, double s, double cx, double cy) {
  const double lw = std::max(0.1 * s, 1.0);
  switch (style) {
    case CheckStyle::Check:
      return "0 G\n" + num(lw) + " w 1 J 1 j\n" + num(cx - 0.28 * s) + " " + num(cy) + " m " + num(cx - 0.08 * s) +
             " " + num(cy - 0.22 * s) + " l " + num(cx + 0.3 * s) + " " + num(cy + 0.25 * s) + " l S\n";
    case CheckStyle::Circle: {
      const double r = 0.25 * s;
      const double k = 0.5523 * r;
      return "0 g\n" + num(cx + r) + " " + num(cy) + " m " + num(cx + r) + " " + num(cy + k) + " " + num(cx + k) + " " +
             num(cy + r) + " " + num(cx) + " " + num(cy + r) + " c " + num(cx - k) + " " + num(cy + r) + " " +
             num(cx - r) + " " + num(cy + k) + " " + num(cx - r) + " " + num(cy) + " c " + num(cx - r) + " " +
             num(cy - k) + " " + num(cx - k) + " " + num(cy - r) + " " + num(cx) + " " + num(cy - r) + " c " +
             num(cx + k) + " " + num(cy - r) + " " + num(cx + r) + " " + num(cy - k) + " " + num(cx + r) + " " +
             num(cy) + " c f\n";
    }
    case CheckStyle::Cross: {
      const double d = 0.25 * s;
      return "0 G\n" + num(lw) + " w 1 J\n" + num(cx - d) + " " + num(cy - d) + " m " + num(cx + d) + " " +
             num(cy + d) + " l S\n" + num(cx - d) + " " + num(cy + d) + " m " + num(cx + d) + " " + num(cy - d) +
             " l S\n";
    }
    case CheckStyle::Diamond: {
      const double d = 0.3 * s;
      const std::pair<double, double> points[] = {{cx, cy + d}, {cx + d, cy}, {cx, cy - d}, {cx - d, cy}};
      return fill_polygon_content(points);
    }
    case CheckStyle::Square: {
      const double d = 0.22 * s;
      return "0 g\n" + num(cx - d) + " " + num(cy - d) + " " + num(2 * d) + " " + num(2 * d) + " re f\n";
    }
    case CheckStyle::Star: {
      std::pair<double, double> points[10];
      const double outer = 0.32 * s;
      for (int i = 0; i < 10; ++i) {
        const double angle = (90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const double radius = i % 2 == 0 ? outer : 0.382 * outer;
        points[i] = {cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
      }
      return fill_polygon_content(points);
    }
  }
  return {};
}

}  // namespace

cos::CosDictionary build_button_appearance(cos::CosDocument& doc, const FieldWidget& widget, FieldKind kind,
                                           std::string_view on_state) {
  const cos::ObjectRef object = doc.get_object(widget.id.number);
  const cos::CosDictionary widget_dict =
      object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
  const auto [w, h] = widget_extent(widget);
  const BorderDrawing frame = widget_border_and_background(doc, widget_dict, w, h);
  const double side = std::min(w, h);
  const std::string mark = check_mark(read_check_style(doc, widget_dict, kind), side, w / 2, h / 2);
  // Streams are always indirect objects; the state dictionary refers to them.
  const std::uint32_t on = add_object(doc, appearance_form(widget, w, h, frame.content + mark, {}));
  const std::uint32_t off = add_object(doc, appearance_form(widget, w, h, frame.content, {}));
  cos::CosDictionary states;
  states.set(name_bytes_from_text(on_state), cos::CosObject(cos::ObjectId{on, 0}));
  states.set("Off", cos::CosObject(cos::ObjectId{off, 0}));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return appearance;
}

}  // namespace quirelet::forms::detail
