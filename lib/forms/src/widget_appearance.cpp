#include "widget_appearance.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/forms/field_readers.hpp"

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

cos::CosDictionary build_button_appearance(cos::CosDocument& doc, const FieldWidget& widget, FieldKind kind,
                                           std::string_view on_state) {
  const auto [w, h] = widget_extent(widget);
  const double side = std::min(w, h);
  std::string on_content = "q\n0 g\n";
  cos::CosDictionary resources;
  if (kind == FieldKind::Radio) {
    const double r = side * 0.25;
    on_content += annot::ellipse_path(w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r) + "f\n";
  } else {
    // A drawn check mark rather than a font glyph, so every viewer shows the same mark.
    auto point = [&](double fx, double fy) {
      return annot::format_number(w / 2 + (fx - 0.5) * side) + " " + annot::format_number(h / 2 + (fy - 0.5) * side);
    };
    on_content += "0 G\n" + annot::format_number(side * 0.12) + " w\n1 J\n1 j\n" + point(0.2, 0.5) + " m\n" +
                  point(0.42, 0.25) + " l\n" + point(0.8, 0.78) + " l\nS\n";
  }
  on_content += "Q\n";
  cos::CosDictionary states;
  // Streams are always indirect objects; the state dictionary refers to them.
  const std::uint32_t on = add_object(doc, appearance_form(widget, w, h, on_content, std::move(resources)));
  const std::uint32_t off = add_object(doc, appearance_form(widget, w, h, "", cos::CosDictionary{}));
  states.set(name_bytes_from_text(on_state), cos::CosObject(cos::ObjectId{on, 0}));
  states.set("Off", cos::CosObject(cos::ObjectId{off, 0}));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return appearance;
}

}  // namespace quirelet::forms::detail
