#include "widget_appearance.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms::detail {

namespace {

constexpr std::uint32_t kFlagMultiline = 0x1000;
constexpr std::uint32_t kFlagPassword = 0x2000;
constexpr double kPadding = 2;

bool is_number_token(std::string_view token) {
  return !token.empty() && token.find_first_not_of("+-.0123456789") == std::string_view::npos;
}

// Widgets are drawn with the standard font the resource name stands for, so every viewer shows
// the same glyphs without depending on fonts the form may or may not carry.
std::string_view base_font_of(std::string_view resource) {
  if (resource == "HeBo" || resource == "Helvetica-Bold") return "Helvetica-Bold";
  if (resource == "TiRo" || resource == "Times-Roman") return "Times-Roman";
  if (resource == "TiBo" || resource == "Times-Bold") return "Times-Bold";
  if (resource == "Cour" || resource == "Courier") return "Courier";
  if (resource == "CoBo" || resource == "Courier-Bold") return "Courier-Bold";
  return "Helvetica";
}

std::string literal_of(std::string_view text) {
  const auto encoded = fonts::encode_single_byte_text(text);
  const auto literal = fonts::pdf_literal_string(encoded);
  return std::string(literal.begin(), literal.end());
}

// Width and height of the widget's own space, rotation taken into account.
std::pair<double, double> widget_extent(const FieldWidget& widget) {
  const double w = widget.rect[2] - widget.rect[0];
  const double h = widget.rect[3] - widget.rect[1];
  if (widget.rotation == 90 || widget.rotation == 270) return {h, w};
  return {w, h};
}

cos::CosObject matrix_for(std::int64_t rotation, double w, double h) {
  auto array = [](double a, double b, double c, double d, double e, double f) {
    return cos::CosObject(cos::CosArray{cos::CosObject(a), cos::CosObject(b), cos::CosObject(c), cos::CosObject(d),
                                        cos::CosObject(e), cos::CosObject(f)});
  };
  if (rotation == 90) return array(0, 1, -1, 0, h, 0);
  if (rotation == 180) return array(-1, 0, 0, -1, w, h);
  return array(0, -1, 1, 0, 0, w);
}

cos::CosObject finish_stream(const FieldWidget& widget, double w, double h, const std::string& content,
                             cos::CosDictionary resources) {
  cos::CosObject stream = annot::make_appearance_stream({0, 0, w, h}, content, std::move(resources));
  if (widget.rotation != 0) stream.as_stream()->dict.set("Matrix", matrix_for(widget.rotation, w, h));
  return stream;
}

std::vector<std::string> display_lines(const FormField& field, std::span<const std::string> texts, double size,
                                       double width) {
  std::vector<std::string> lines;
  if (field.kind == FieldKind::List) {
    lines.assign(texts.begin(), texts.end());
  } else if (!texts.empty()) {
    std::string text = texts.front();
    if ((field.flags & kFlagPassword) != 0 && field.kind == FieldKind::Text)
      text = std::string(text.empty() ? 0 : fonts::encode_single_byte_text(text).size(), '*');
    if (field.kind == FieldKind::Text && (field.flags & kFlagMultiline) != 0)
      lines = fonts::wrap_text_lines(text, size, width);
    else
      lines.push_back(std::move(text));
  }
  return lines;
}

}  // namespace

DefaultAppearanceText parse_da_text(std::string_view da) {
  DefaultAppearanceText result;
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (pos < da.size()) {
    while (pos < da.size() && std::isspace(static_cast<unsigned char>(da[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < da.size() && !std::isspace(static_cast<unsigned char>(da[pos]))) ++pos;
    if (pos > start) tokens.push_back(da.substr(start, pos - start));
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view op = tokens[i];
    if (op == "Tf" && i >= 2 && tokens[i - 2].starts_with('/') && is_number_token(tokens[i - 1])) {
      result.font = std::string(tokens[i - 2].substr(1));
      result.size = std::atof(std::string(tokens[i - 1]).c_str());
    }
    const std::size_t operands = op == "g" ? 1 : op == "rg" ? 3 : op == "k" ? 4 : 0;
    if (operands == 0 || i < operands) continue;
    bool numeric = true;
    for (std::size_t k = i - operands; k < i; ++k) numeric = numeric && is_number_token(tokens[k]);
    if (!numeric) continue;
    std::string color;
    for (std::size_t k = i - operands; k < i; ++k) color += std::string(tokens[k]) + " ";
    result.color = color + std::string(op);
  }
  if (!std::isfinite(result.size) || result.size < 0 || result.size > 1000) result.size = 0;
  return result;
}

cos::CosObject build_text_appearance(const cos::CosDocument&, const FormField& field, const FieldWidget& widget,
                                     std::span<const std::string> texts, bool apply_format) {
  const auto [w, h] = widget_extent(widget);
  const DefaultAppearanceText da = parse_da_text(field.default_appearance);
  std::vector<std::string> shown(texts.begin(), texts.end());
  if (apply_format && shown.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo))
    shown.front() = format_field_value(field.format, shown.front());

  const bool multiline =
      field.kind == FieldKind::List || (field.kind == FieldKind::Text && (field.flags & kFlagMultiline) != 0);
  double size = da.size;
  if (size == 0) size = multiline ? 12 : std::clamp((h - 2 * kPadding) * 0.75, 4.0, 12.0);
  const double inner_width = std::max(0.0, w - 2 * kPadding);
  const std::vector<std::string> lines = display_lines(field, shown, size, inner_width);

  std::string content = "/Tx BMC\nq\n";
  content += annot::format_number(1) + " " + annot::format_number(1) + " " +
             annot::format_number(std::max(0.0, w - 2)) + " " + annot::format_number(std::max(0.0, h - 2)) +
             " re\nW\nn\n";
  if (!lines.empty()) {
    content += "BT\n/" + da.font + " " + annot::format_number(size) + " Tf\n" + da.color + "\n";
    const double leading = size * 1.15;
    double y = multiline ? h - kPadding - size * 0.9 : (h - size * 0.72) / 2;
    for (const std::string& line : lines) {
      const double width = fonts::standard_font_text_width(line, size);
      double x = kPadding;
      if (field.quadding == 1) x = (w - width) / 2;
      if (field.quadding == 2) x = w - kPadding - width;
      content +=
          "1 0 0 1 " + annot::format_number(x) + " " + annot::format_number(y) + " Tm\n" + literal_of(line) + " Tj\n";
      y -= leading;
    }
    content += "ET\n";
  }
  content += "Q\nEMC\n";

  cos::CosDictionary fonts;
  fonts.set(da.font, annot::standard_font_dictionary(base_font_of(da.font)));
  cos::CosDictionary resources;
  resources.set("Font", cos::CosObject(std::move(fonts)));
  return finish_stream(widget, w, h, content, std::move(resources));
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
  const std::uint32_t on = add_object(doc, finish_stream(widget, w, h, on_content, std::move(resources)));
  const std::uint32_t off = add_object(doc, finish_stream(widget, w, h, "", cos::CosDictionary{}));
  states.set(name_bytes_from_text(on_state), cos::CosObject(cos::ObjectId{on, 0}));
  states.set("Off", cos::CosObject(cos::ObjectId{off, 0}));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return appearance;
}

}  // namespace quirelet::forms::detail
