// Redrawing every widget of one field by its kind: variable text for text and choice fields,
// on and off states for check boxes and radio buttons, frame and caption or icon for push
// buttons and the frame alone for signature fields.
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/content/geometry.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/fill.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {

namespace {

// Keeps trailing zeros: 20 with 3 decimals gives "20.000".
std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The three numbers of an /MK colour that is a direct array of exactly three numbers.
std::optional<std::string> mk_rgb_triplet(const cos::CosDictionary& mk, std::string_view key) {
  const cos::CosObject* value = mk.get(key);
  const cos::CosArray* array = value != nullptr ? value->as_array() : nullptr;
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  // Items that are not numbers are passed over without being resolved, and the count is taken
  // afterwards. An array of three numbers and a name still passes, while a gray or four-number
  // colour gives nothing here, unlike in mk_colour_operator.
  for (const cos::CosObject& item : *array)
    if (const auto number = item.as_number()) numbers.push_back(*number);
  if (numbers.size() != 3) return std::nullopt;
  return annot::format_number(numbers[0]) + " " + annot::format_number(numbers[1]) + " " +
         annot::format_number(numbers[2]);
}

// Keeps the frame's operators with the geometry they were drawn for, so the final form gets the
// same size and matrix.
struct FrameAppearance {
  std::string content;
  detail::AppearanceGeometry geometry;
};

// Background filled over the whole form and the border stroked one point wide, both from the
// widget's direct /MK; the size is that of the rotated box.
FrameAppearance frame_appearance(const cos::CosDocument& doc, const FieldWidget& widget, cos::CosDictionary& mk) {
  FrameAppearance frame;
  frame.geometry = detail::appearance_geometry(widget.rect, widget.rotation);
  const cos::ObjectRef object = doc.get_object(widget.id.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  const cos::CosObject* entry = dict != nullptr ? dict->get("MK") : nullptr;
  // An /MK held through a reference leaves `mk` as the caller passed it. push_button_stream passes
  // an empty dictionary and relies on finding it still empty to know that it has to look again.
  if (entry != nullptr && entry->as_reference() == nullptr && entry->dictionary_of() != nullptr)
    mk = *entry->dictionary_of();
  if (const auto bg = mk_rgb_triplet(mk, "BG"))
    frame.content +=
        *bg + " rg 0 0 " + fixed(frame.geometry.width, 3) + " " + fixed(frame.geometry.height, 3) + " re f\n";
  // A line one point wide is centred on its path, so the path is moved in by half a point. At
  // width 100 it runs from 0.5 to 99.5 and the paint covers 0 to 100. The geometry is at least 1
  // by 1, so the reduced size can't go negative. Drawing after the background keeps the line
  // visible.
  if (const auto bc = mk_rgb_triplet(mk, "BC"))
    frame.content += *bc + " RG 1 w 0.5 0.5 " + fixed(frame.geometry.width - 1, 3) + " " +
                     fixed(frame.geometry.height - 1, 3) + " re S\n";
  return frame;
}

// The resources are passed as a present value, so even an empty dictionary, as for signature
// fields, produces a /Resources entry.
cos::CosObject form_xobject(const FrameAppearance& frame, const std::string& content, cos::CosDictionary resources) {
  return detail::form_xobject_stream(frame.geometry, content, std::move(resources));
}

// Returns the reference to the /MK icon when it leads to a stream with a /BBox of positive size.
// `box` is meaningful just on success, since it may already be filled when the last test fails.
std::optional<cos::ObjectId> usable_icon(const cos::CosDocument& doc, const cos::CosDictionary& mk,
                                         std::array<double, 4>& box) {
  const cos::CosObject* icon = mk.get("I");
  const cos::ObjectId* ref = icon != nullptr ? icon->as_reference() : nullptr;
  // The icon is later named in the /XObject resources by its reference, so an /I entry that is not
  // a reference can't be used.
  if (ref == nullptr) return std::nullopt;
  const cos::ObjectRef target = doc.get_object(ref->number);
  const cos::CosStream* stream = target->as_stream();
  if (stream == nullptr) return std::nullopt;
  const cos::CosObject* bbox = stream->dict.get("BBox");
  const cos::CosArray* items = bbox != nullptr ? bbox->as_array() : nullptr;
  if (items == nullptr) return std::nullopt;
  // Items that are not numbers are passed over, as everywhere a box is read from an array.
  const std::vector<double> numbers = content::collect_numbers(*items);
  // Must come before the copy, because `box` has room for exactly four numbers.
  if (numbers.size() != 4) return std::nullopt;
  std::ranges::copy(numbers, box.begin());
  // The caller divides by this width and height, so an empty or reversed box has to be refused
  // here.
  if (!(box[2] > box[0] && box[3] > box[1])) return std::nullopt;
  return *ref;
}

// Appends the frame, then the icon, then the caption, and later operators paint over earlier ones,
// so the caption lies on top of the icon.
cos::CosObject push_button_stream(const cos::CosDocument& doc, const FieldWidget& widget) {
  cos::CosDictionary mk;
  const FrameAppearance frame = frame_appearance(doc, widget, mk);
  std::string content = frame.content;
  const double w = frame.geometry.width;
  const double h = frame.geometry.height;
  // The caption and icon entries are read through a reference too, unlike the frame colours.
  if (mk.empty()) {
    const cos::ObjectRef object = doc.get_object(widget.id.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    if (const cos::CosObject* entry = dict != nullptr ? dict->get("MK") : nullptr) {
      const cos::ObjectRef resolved = doc.resolve(*entry);
      if (const cos::CosDictionary* dict_of_mk = resolved->dictionary_of()) mk = *dict_of_mk;
    }
  }
  std::optional<std::string> caption;
  if (const cos::CosObject* ca = mk.get("CA")) {
    const cos::ObjectRef resolved = doc.resolve(*ca);
    if (const cos::CosString* text = resolved->as_string()) caption = cos::decode_text_string(*text);
  }
  // Set when /TP is 1. A missing or non-numeric /TP compares unequal, so the caption is shown. The
  // flag does not depend on whether the icon proves usable.
  bool icon_only = false;
  if (const cos::CosObject* tp = mk.get("TP")) {
    const cos::ObjectRef resolved = doc.resolve(*tp);
    icon_only = resolved->as_number() == 1.0;
  }

  cos::CosDictionary resources;
  cos::CosDictionary fonts;
  fonts.set("Helv", annot::standard_font_dictionary("Helvetica"));
  resources.set("Font", cos::CosObject(std::move(fonts)));
  std::array<double, 4> box{};
  if (const auto icon = usable_icon(doc, mk, box)) {
    // The largest scale that keeps the icon's proportions and leaves a point free on each side.
    // For a 100 by 20 button and an icon box of 0 0 50 50 it is min(98 / 50, 18 / 50) = 0.36. A
    // side shorter than 2 would make it negative, hence the floor of 0.
    const double s = std::max(0.0, std::min((w - 2) / (box[2] - box[0]), (h - 2) / (box[3] - box[1])));
    // Centres the scaled icon and cancels the origin of its box. In the same example tx is (100 -
    // 18) / 2 = 41 and ty is 1; a box that starts at 10 would take another 10 * 0.36 off tx.
    const double tx = (w - (box[2] - box[0]) * s) / 2 - box[0] * s;
    const double ty = (h - (box[3] - box[1]) * s) / 2 - box[1] * s;
    content +=
        "q " + fixed(s, 6) + " 0 0 " + fixed(s, 6) + " " + fixed(tx, 3) + " " + fixed(ty, 3) + " cm /Icon Do Q\n";
    cos::CosDictionary xobjects;
    xobjects.set("Icon", cos::CosObject(*icon));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
  }
  if (!icon_only && caption && !caption->empty()) {
    // Follows the height between 4 and 14 points: height 20 gives 9.6, height 10 gives 4 and
    // height 40 gives 14. The width plays no part, so x goes negative for a caption wider than the
    // button, which then extends equally past both sides.
    const double size = std::clamp((h - 4) * 0.6, 4.0, 14.0);
    const double width = fonts::standard_font_text_width(*caption, size);
    const double x = (w - width) / 2;
    // Takes 0.7 of the size as the height of the letters and centres that: at height 20 and size
    // 9.6 the baseline is at 6.64.
    const double y = (h - 0.7 * size) / 2;
    const auto literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(*caption));
    content += "BT /Helv " + fixed(size, 2) + " Tf 0 g 1 0 0 1 " + fixed(x, 3) + " " + fixed(y, 3) + " Tm " +
               std::string(literal.begin(), literal.end()) + " Tj ET\n";
  }
  return form_xobject(frame, content, std::move(resources));
}

cos::CosObject signature_stream(const cos::CosDocument& doc, const FieldWidget& widget) {
  // Needed just as the output argument of frame_appearance; nothing else in /MK is used for a
  // signature field.
  cos::CosDictionary mk;
  const FrameAppearance frame = frame_appearance(doc, widget, mk);
  return form_xobject(frame, frame.content, cos::CosDictionary{});
}

cos::CosDictionary single_appearance(cos::CosDocument& doc, cos::CosObject stream) {
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(cos::ObjectId{detail::add_object(doc, std::move(stream)), 0}));
  return appearance;
}

}  // namespace

// Works on one widget at a time: build the new /AP, merge it with what the widget has, then store
// an edited copy of the widget. A field without widgets succeeds and changes nothing.
std::expected<void, FormError> build_widget_appearance(cos::CosDocument& doc, std::string_view name) {
  auto found = detail::named_field(doc, name);
  if (!found) return std::unexpected(std::move(found.error()));
  const FormField& field = *found;
  for (const FieldWidget& widget : field.widgets) {
    cos::CosDictionary appearance;
    switch (field.kind) {
      case FieldKind::Text:
      case FieldKind::Combo:
      case FieldKind::List:
        appearance = single_appearance(doc, detail::build_text_appearance(doc, field, widget, field.values, true));
        break;
      case FieldKind::CheckBox:
      case FieldKind::Radio:
        // A widget with no known on state gets its mark under "Yes".
        appearance = detail::build_check_appearance(doc, widget, field.kind, widget.on_state.value_or("Yes"));
        break;
      case FieldKind::PushButton: appearance = single_appearance(doc, push_button_stream(doc, widget)); break;
      case FieldKind::Signature: appearance = single_appearance(doc, signature_stream(doc, widget)); break;
    }
    cos::CosDictionary merged = merge_widget_appearance(doc, widget.id, appearance);
    cos::CosObject object = detail::copy_object(doc, widget.id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    // Widgets handled earlier in the loop keep their new appearance when this returns an error.
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget.id));
    dict->set("AP", cos::CosObject(std::move(merged)));
    detail::set_object(doc, widget.id, std::move(object));
  }
  return {};
}

// Wraps the image in a form, makes that form the /MK icon of the field's widgets and redraws them.
// The lookup and the kind test come before the first change, so a wrong name or kind leaves the
// document as it was.
std::expected<void, FormError> set_button_image(cos::CosDocument& doc, std::string_view name, cos::ObjectId image,
                                                std::uint32_t width, std::uint32_t height) {
  auto found = detail::named_field(doc, name);
  if (!found) return std::unexpected(std::move(found.error()));
  if (found->kind != FieldKind::PushButton)
    return std::unexpected(FormError::from_message(std::string(name) + " is not a button or image field"));
  // A zero side becomes 1, because usable_icon refuses an icon whose /BBox has no area.
  const double iw = width == 0 ? 1.0 : static_cast<double>(width);
  const double ih = height == 0 ? 1.0 : static_cast<double>(height);
  cos::CosDictionary images;
  images.set("Im0", cos::CosObject(image));
  cos::CosDictionary resources;
  resources.set("XObject", cos::CosObject(std::move(images)));
  // An image is painted into the unit square, so the matrix stretches it to the form's full size:
  // 40 by 30 gives "40 0 0 30 0 0 cm".
  const std::string content =
      "q " + annot::format_number(iw) + " 0 0 " + annot::format_number(ih) + " 0 0 cm /Im0 Do Q";
  // Added once, before the loop, so the field's widgets share a single icon object.
  const cos::ObjectId icon{
      detail::add_object(doc, detail::form_xobject_stream({std::nullopt, iw, ih}, content, std::move(resources))), 0};
  for (const FieldWidget& widget : found->widgets) {
    cos::CosDictionary mk;
    {
      const cos::ObjectRef object = doc.get_object(widget.id.number);
      const cos::CosDictionary* dict = object->dictionary_of();
      // The entries are copied and stored back as a direct dictionary. An /MK object used by other
      // widgets stays untouched, and frame_appearance, which accepts just a direct /MK, can now
      // read the colours.
      if (dict != nullptr) mk = detail::resolved_dictionary_copy(doc, dict->get("MK"));
    }
    mk.set("I", cos::CosObject(icon));
    // 1 makes push_button_stream leave the caption out. An existing /TP is kept, and unless it is
    // 1 the caption is still drawn.
    if (!mk.contains("TP")) mk.set("TP", cos::CosObject(1));
    auto changed = detail::change_dictionary(
        doc, widget.id, [&](cos::CosDictionary& dict) { dict.set("MK", cos::CosObject(std::move(mk))); });
    if (!changed) return changed;
  }
  // Runs after the loop because the redraw reads the icon back from the /MK entries stored there.
  return build_widget_appearance(doc, name);
}

}  // namespace quirelet::forms
