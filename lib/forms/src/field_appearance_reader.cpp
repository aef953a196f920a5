// Reading the look of a field's first widget, the starting point of an appearance change.
#include <cctype>
#include <cstdlib>
#include <span>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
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

// One gray, three RGB or four CMYK components, taken as they are (a value outside 0..1 is handed
// back unchanged when the look is written again); any other count is no colour.
std::optional<RgbColour> colour_from_components(const std::vector<double>& c) {
  switch (c.size()) {
    case 1: return RgbColour{c[0], c[0], c[0]};
    case 3: return RgbColour{c[0], c[1], c[2]};
    case 4: return RgbColour{(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])};
    default: return std::nullopt;
  }
}

BorderStyle border_style_of(std::optional<std::string_view> name) {
  if (name == "D") return BorderStyle::Dashed;
  if (name == "B") return BorderStyle::Beveled;
  if (name == "I") return BorderStyle::Inset;
  if (name == "U") return BorderStyle::Underline;
  return BorderStyle::Solid;
}

// Only the standard form fonts' own names choose Times or Courier; "Times-Bold" or "F1" is
// written back as Helvetica.
FieldFont font_of(std::string_view resource) {
  if (resource == "Times-Roman" || resource == "TiRo") return FieldFont::Times;
  if (resource == "Courier" || resource == "Cour") return FieldFont::Courier;
  return FieldFont::Helvetica;
}

// A word made only of an optional sign, digits and at most one decimal point, with a digit.
std::optional<double> decimal_number(std::string_view word) {
  std::size_t at = 0;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
  bool digit = false;
  bool point = false;
  for (std::size_t i = at; i < word.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(word[i])) != 0) {
      digit = true;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::strtod(std::string(word).c_str(), nullptr);
}

// The numbers among the words of the colour operation (split at Unicode white space) give the
// colour; anything but one, three or four of them is black.
RgbColour text_colour_of(std::string_view operation) {
  std::vector<double> components;
  std::string word;
  const auto take = [&] {
    if (const auto number = decimal_number(word)) components.push_back(*number);
    word.clear();
  };
  std::size_t pos = 0;
  const std::span<const std::uint8_t> bytes = base::byte_view(operation);
  while (pos < bytes.size()) {
    const std::size_t from = pos;
    if (base::is_unicode_white_space(base::next_code_point(bytes, pos))) {
      take();
    } else {
      word.append(operation.substr(from, pos - from));
    }
  }
  take();
  return colour_from_components(components).value_or(RgbColour{0, 0, 0});
}

}  // namespace

std::optional<RgbColour> colour_from_mk_array(const cos::CosDocument& doc, const cos::CosObject* entry) {
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectRef value = doc.resolve(*entry);
  const cos::CosArray* items = value->as_array();
  if (items == nullptr) return std::nullopt;
  std::vector<double> components;
  for (const cos::CosObject& item : *items) {
    if (const auto number = item.as_number()) components.push_back(*number);
  }
  return colour_from_components(components);
}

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
          if (const auto number = doc.resolve(*width)->as_number()) appearance.border_width = *number;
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

FieldAppearance read_field_appearance(const cos::CosDocument& doc, const FormField& field) {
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

CheckStyle field_check_style(const cos::CosDocument& doc, const FormField& field) {
  const cos::CosDictionary none;
  if (field.widgets.empty()) return detail::read_check_style(doc, none, field.kind);
  const cos::ObjectRef stored = doc.get_object(field.widgets.front().id.number);
  const cos::CosDictionary* dict = stored->dictionary_of();
  return detail::read_check_style(doc, dict != nullptr ? *dict : none, field.kind);
}

}  // namespace quirelet::forms
