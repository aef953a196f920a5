#include "widget_appearance.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/fonts/standard_widths.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "widget_border.hpp"

namespace quirelet::forms::detail {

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
  if (decoded.size() != 1) return std::nullopt;
  return decoded[0];
}

}  // namespace

CheckStyle read_check_style(const cos::CosDocument& doc, const cos::CosDictionary& widget, FieldKind kind) {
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
  return "4";
}

namespace {

std::string num(double value) {
  return annot::format_number(value);
}

constexpr int kMostParentLevels = 32;
// The part of the em above the baseline that ZapfDingbats marks fill, about evenly around this.
constexpr double kMarkMiddle = 0.35;
constexpr double kMarkHeight = 0.72;
// The larger extent of an automatically sized mark, as a part of the box's smaller side.
constexpr double kMarkExtent = 0.6;

// The widget's default appearance text, inherited from its field's ancestors and the form.
std::string inherited_default_appearance(const cos::CosDocument& doc, const cos::CosDictionary& widget) {
  cos::CosDictionary node = widget;
  for (int level = 0; level < kMostParentLevels; ++level) {
    if (const cos::CosObject* da = node.get("DA")) {
      if (auto text = string_or_name_text(*doc.resolve(*da))) return *text;
    }
    const cos::CosObject* parent = node.get("Parent");
    const cos::ObjectRef resolved = parent != nullptr ? doc.resolve(*parent) : cos::ObjectRef{};
    const cos::CosDictionary* parent_dict = resolved ? resolved->dictionary_of() : nullptr;
    if (parent_dict == nullptr) break;
    node = *parent_dict;
  }
  if (const auto form = acroform_dictionary(doc)) {
    if (const cos::CosObject* da = form->get("DA")) {
      if (auto text = string_or_name_text(*doc.resolve(*da))) return *text;
    }
  }
  return {};
}

// The font the mark is written in: the form's font under the default appearance's name when it
// is ZapfDingbats (so the mark names the resource the field's /DA does), a ZapfDingbats
// dictionary of its own under ZaDb else.
std::pair<std::string, cos::CosObject> mark_font(const cos::CosDocument& doc, std::string_view da_font) {
  if (std::optional<cos::CosObject> entry = form_font_entry(doc, da_font)) {
    const cos::ObjectRef font = doc.resolve(*entry);
    const cos::CosDictionary* font_dict = font ? font->dictionary_of() : nullptr;
    if (font_dict != nullptr && font_dict->get_name("BaseFont") == "ZapfDingbats")
      return {std::string(da_font), std::move(*entry)};
  }
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Font"));
  dict.set("Subtype", cos::CosObject::new_name("Type1"));
  dict.set("BaseFont", cos::CosObject::new_name("ZapfDingbats"));
  return {"ZaDb", cos::CosObject(std::move(dict))};
}

// The mark as one ZapfDingbats character, as viewers write it from the field's /DA: readers of
// the page's text then find the mark (a check reads as U+2714), where paths would say nothing.
// The character is centred in the box; an automatic size makes its larger extent a fixed part
// of the box's smaller side.
struct TextMark {
  std::string content;
  cos::CosDictionary resources;
};
TextMark text_mark(const cos::CosDocument& doc, const cos::CosDictionary& widget, FieldKind kind, double s, double cx,
                   double cy) {
  const std::optional<char> caption = caption_character(doc, widget);
  const auto code = static_cast<unsigned char>(caption && static_cast<unsigned char>(*caption) > ' ' && *caption != 0x7F
                                                   ? *caption
                                                   : check_character(read_check_style(doc, widget, kind)).front());
  const DefaultAppearance da = parse_da_text(inherited_default_appearance(doc, widget));
  auto [font_name, font] = mark_font(doc, da.font_name);
  double advance = kMarkHeight;
  if (const cos::ObjectRef resolved = doc.resolve(font); resolved && resolved->dictionary_of() != nullptr) {
    if (const auto widths = fonts::standard_code_widths(doc, *resolved->dictionary_of()); widths && (*widths)[code])
      advance = *(*widths)[code];
  }
  const double size = da.font_size > 0 ? da.font_size : kMarkExtent * s / std::max(advance, kMarkHeight);
  const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(std::span(&code, 1));
  TextMark mark;
  mark.content = "q\nBT\n" + da.color_op + "\n/" + font_name + " " + num(size) + " Tf\n" +
                 num(cx - advance * size / 2) + " " + num(cy - kMarkMiddle * size) + " Td\n" +
                 std::string(literal.begin(), literal.end()) + " Tj\nET\nQ\n";
  cos::CosDictionary font_table;
  font_table.set(name_bytes_from_text(font_name), std::move(font));
  mark.resources.set("Font", cos::CosObject(std::move(font_table)));
  return mark;
}

}  // namespace

cos::CosDictionary build_check_appearance(cos::CosDocument& doc, const FieldWidget& widget, FieldKind kind,
                                          std::string_view on_state) {
  const cos::ObjectRef object = doc.get_object(widget.id.number);
  const cos::CosDictionary widget_dict =
      object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
  const AppearanceGeometry geometry = appearance_geometry(widget.rect, widget.rotation);
  const double w = geometry.width;
  const double h = geometry.height;
  const BorderDrawing frame = widget_border_and_background(doc, widget_dict, w, h);
  const double side = std::min(w, h);
  TextMark mark = text_mark(doc, widget_dict, kind, side, w / 2, h / 2);
  // Streams are always indirect objects; the state dictionary refers to them.
  const std::uint32_t on =
      add_object(doc, form_xobject_stream(geometry, frame.content + mark.content, std::move(mark.resources)));
  const std::uint32_t off = add_object(doc, form_xobject_stream(geometry, frame.content, std::nullopt));
  cos::CosDictionary states;
  states.set(name_bytes_from_text(on_state), cos::CosObject(cos::ObjectId{on, 0}));
  states.set("Off", cos::CosObject(cos::ObjectId{off, 0}));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return appearance;
}

}  // namespace quirelet::forms::detail
