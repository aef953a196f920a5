// Reading the look of a field's first widget, the starting point of an appearance change.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "quirelet/forms/field_properties.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {
namespace {

const cos::CosDictionary* resolved_dictionary(const cos::CosDocument& doc, const cos::CosDictionary& owner,
                                              std::string_view key, cos::ObjectRef& keep) {
  const cos::CosObject* entry = owner.get(key);
  if (entry == nullptr) return nullptr;
  keep = doc.resolve(*entry);
  return keep->dictionary_of();
}

double clamped_unit(double value) {
  return std::clamp(value, 0.0, 1.0);
}

// A colour array of the widget's characteristics: one gray, three RGB or four CMYK components;
// an empty or unreadable array is no colour.
std::optional<RgbColour> colour_from_components(const std::vector<double>& c) {
  switch (c.size()) {
    case 1: return RgbColour{clamped_unit(c[0]), clamped_unit(c[0]), clamped_unit(c[0])};
    case 3: return RgbColour{clamped_unit(c[0]), clamped_unit(c[1]), clamped_unit(c[2])};
    case 4: {
      const double k = clamped_unit(c[3]);
      return RgbColour{(1 - clamped_unit(c[0])) * (1 - k), (1 - clamped_unit(c[1])) * (1 - k),
                       (1 - clamped_unit(c[2])) * (1 - k)};
    }
    default: return std::nullopt;
  }
}

// The colour of an /MK colour entry (`entry` null when the entry is missing).
std::optional<RgbColour> colour_from_mk_array(const cos::CosDocument& doc, const cos::CosObject* entry) {
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectRef value = doc.resolve(*entry);
  const cos::CosArray* items = value->as_array();
  if (items == nullptr) return std::nullopt;
  std::vector<double> components;
  for (const cos::CosObject& item : *items) {
    const auto number = doc.resolve(item)->as_number();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    components.push_back(*number);
  }
  return colour_from_components(components);
}

BorderStyle border_style_of(std::optional<std::string_view> name) {
  if (name == "D") return BorderStyle::Dashed;
  if (name == "B") return BorderStyle::Beveled;
  if (name == "I") return BorderStyle::Inset;
  if (name == "U") return BorderStyle::Underline;
  return BorderStyle::Solid;
}

// The font resource names of the standard form fonts start with their family's letters.
FieldFont font_of(std::string_view resource) {
  std::string lower(resource);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.starts_with("tim") || lower.starts_with("tiro")) return FieldFont::Times;
  if (lower.starts_with("cou") || lower.starts_with("cour")) return FieldFont::Courier;
  return FieldFont::Helvetica;
}

RgbColour text_colour_of(std::string_view operation) {
  std::vector<double> components;
  std::size_t pos = 0;
  while (pos < operation.size()) {
    const std::size_t end = std::min(operation.find(' ', pos), operation.size());
    const std::string token(operation.substr(pos, end - pos));
    if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.' || token[0] == '-'))
      components.push_back(std::atof(token.c_str()));
    pos = end + 1;
  }
  return colour_from_components(components).value_or(RgbColour{0, 0, 0});
}

}  // namespace

namespace detail {

FieldAppearance field_look(const cos::CosDocument& doc, const FormField& field) {
  FieldAppearance appearance;
  std::string da = field.default_appearance;
  if (!field.widgets.empty()) {
    const cos::ObjectRef widget_object = doc.get_object(field.widgets.front().id.number);
    if (const cos::CosDictionary* widget = widget_object->dictionary_of()) {
      cos::ObjectRef mk_keep;
      const cos::CosDictionary* mk = resolved_dictionary(doc, *widget, "MK", mk_keep);
      appearance.border_color = colour_from_mk_array(doc, mk != nullptr ? mk->get("BC") : nullptr);
      appearance.fill_color = colour_from_mk_array(doc, mk != nullptr ? mk->get("BG") : nullptr);
      cos::ObjectRef bs_keep;
      if (const cos::CosDictionary* bs = resolved_dictionary(doc, *widget, "BS", bs_keep)) {
        if (const cos::CosObject* width = bs->get("W")) {
          if (const auto number = doc.resolve(*width)->as_number(); number && std::isfinite(*number))
            appearance.border_width = std::clamp(*number, 0.0, 12.0);
        }
        appearance.border_style = border_style_of(bs->get_name("S"));
      }
      // A kid widget's own text wins over the one it would inherit.
      if (const cos::CosObject* own = widget->get("DA")) {
        const cos::ObjectRef resolved = doc.resolve(*own);
        if (const cos::CosString* text = resolved->as_string()) da = cos::decode_text_string(*text);
      }
    }
  }
  const DefaultAppearance parsed = parse_da_text(da);
  appearance.font = font_of(parsed.font_name);
  appearance.text_color = text_colour_of(parsed.color_op);
  return appearance;
}

}  // namespace detail

std::optional<FieldAppearance> read_field_appearance(const cos::CosDocument& doc, const FormField& field) {
  if (field.widgets.empty()) return std::nullopt;
  return detail::field_look(doc, field);
}

std::optional<CheckStyle> read_widget_check_style(const cos::CosDocument& doc, const FormField& field,
                                                  std::size_t widget) {
  if (field.kind != FieldKind::CheckBox && field.kind != FieldKind::Radio) return std::nullopt;
  if (widget >= field.widgets.size()) return std::nullopt;
  const cos::ObjectRef stored = doc.get_object(field.widgets[widget].id.number);
  const cos::CosDictionary* dict = stored->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return detail::read_check_style(doc, *dict, field.kind);
}

std::optional<CheckStyle> field_check_style(const cos::CosDocument& doc, const FormField& field) {
  if (field.kind != FieldKind::CheckBox && field.kind != FieldKind::Radio) return std::nullopt;
  const cos::CosDictionary none;
  if (field.widgets.empty()) return detail::read_check_style(doc, none, field.kind);
  const cos::ObjectRef stored = doc.get_object(field.widgets.front().id.number);
  const cos::CosDictionary* dict = stored->dictionary_of();
  return detail::read_check_style(doc, dict != nullptr ? *dict : none, field.kind);
}

}  // namespace quirelet::forms
