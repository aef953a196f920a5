/*
 * Writes the parts of a field-property edit into the document, each as a change to one dictionary
 * or to the dictionary of every widget in turn. An optional property that is not given leaves its
 * entry alone, while an empty or zero one often removes it. Nested dictionaries such as /MK and
 * /AA are copied, changed and set back whole, so entries outside the edit survive. Failures are
 * returned to the caller at once, and the steps after them are not run.
 */
#include "field_property_writes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/forms/af_script.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/text_rules.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms::detail {
namespace {

cos::CosObject text(std::string_view value) {
  return cos::CosObject(cos::CosString::from_text(value));
}

// Sorted by lower-case display text, equal texts keeping their order.
cos::CosObject sorted_options(std::vector<FieldOption> items) {
  // Comparing lower-case text puts "apple" before "Banana", where plain byte order would put the
  // capital first.
  std::ranges::stable_sort(items, {}, [](const FieldOption& o) { return lower_text(o.display_text); });
  cos::CosArray array;
  for (const FieldOption& item : items) {
    // An option whose two texts match is written as one string, otherwise as an [export display]
    // pair. read_field_options reads both shapes back.
    if (item.export_value == item.display_text)
      array.push_back(text(item.display_text));
    else
      array.emplace_back(cos::CosArray{text(item.export_value), text(item.display_text)});
  }
  return cos::CosObject(std::move(array));
}

// The /MK of a widget (a reference followed), or an empty one when it has none or it is no
// dictionary.
cos::CosDictionary mk_dictionary_copy(const cos::CosDocument& doc, const cos::CosDictionary& widget) {
  return resolved_dictionary_copy(doc, widget.get("MK"));
}

cos::CosObject clamped_colour(const RgbColour& colour) {
  cos::CosArray items;
  // NaN has to be replaced first, since std::clamp would pass it through. NaN becomes 0, 1.5
  // becomes 1 and -0.2 becomes 0.
  for (const double c : colour) items.emplace_back(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, 1.0));
  return cos::CosObject(std::move(items));
}

std::string_view border_style_name(BorderStyle style) {
  switch (style) {
    case BorderStyle::Solid: return "S";
    case BorderStyle::Dashed: return "D";
    case BorderStyle::Beveled: return "B";
    case BorderStyle::Inset: return "I";
    case BorderStyle::Underline: return "U";
  }
  return "S";
}

// Runs `change` on the dictionary of each widget in list order and stops at the first failure, so
// later widgets are then not visited. A field without widgets succeeds with nothing done.
template <class Change>
std::expected<void, FormError> change_every_widget(cos::CosDocument& doc, const FormField& field, Change change) {
  for (const FieldWidget& widget : field.widgets) {
    if (auto changed = change_dictionary(doc, widget.id, [&](cos::CosDictionary& dict) { change(dict); }); !changed)
      return changed;
  }
  return {};
}

void set_widget_mk(cos::CosDictionary& widget, cos::CosDictionary mk) {
  if (mk.empty())
    widget.remove("MK");
  else
    widget.set("MK", cos::CosObject(std::move(mk)));
}

}  // namespace

std::expected<void, FormError> write_field_dictionary(cos::CosDocument& doc, const FormField& field,
                                                      std::uint32_t flags, const FieldProperties& props,
                                                      const std::string& da) {
  // The sort flag only has an effect on these two kinds; on others the bit is still written to /Ff
  // but /Opt is not sorted.
  const bool choice = field.kind == FieldKind::Combo || field.kind == FieldKind::List;
  return change_dictionary(doc, field.id, [&](cos::CosDictionary& dict) {
    dict.set("Ff", cos::CosObject(static_cast<std::int64_t>(flags)));
    if (props.tooltip) {
      if (props.tooltip->empty())
        dict.remove("TU");
      else
        dict.set("TU", text(*props.tooltip));
    }
    // 0 stands for no limit and removes the entry. The length is unsigned and 64 bits wide, so it
    // is capped at the largest signed value before the cast; without the cap a huge length would
    // turn negative.
    if (props.max_length) {
      if (*props.max_length == 0)
        dict.remove("MaxLen");
      else
        dict.set("MaxLen", cos::CosObject(static_cast<std::int64_t>(
                               std::min<std::uint64_t>(*props.max_length, std::numeric_limits<std::int64_t>::max()))));
    }
    if (props.options) dict.set("Opt", cos::CosObject(text_list_to_pdf_strings(*props.options)));
    // This overwrites the unsorted /Opt written just above. When no new options are given, the
    // field's present ones are sorted, so turning the flag on alone also reorders an existing
    // list.
    if ((flags & kFlagSort) != 0 && choice) {
      std::vector<FieldOption> items;
      if (props.options) {
        for (const std::string& option : *props.options) items.push_back({option, option});
      } else {
        items = field.options;
      }
      dict.set("Opt", sorted_options(std::move(items)));
    }
    if (props.align) dict.set("Q", cos::CosObject(static_cast<std::int64_t>(*props.align)));
    if (props.default_value) {
      // The variant's other alternative means no default and removes /DV.
      if (const auto* value = std::get_if<std::string>(&*props.default_value)) {
        // The default of a check box or radio button is the name of a state, not a text string.
        // The text form is turned back into raw bytes, so "#E9" is stored as the single byte E9.
        if (field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio)
          dict.set("DV", cos::CosObject::new_name(name_bytes_from_text(*value)));
        else
          dict.set("DV", text(*value));
      } else {
        dict.remove("DV");
      }
    }
    // `da` arrives complete from the caller and is written only when the edit touches the font
    // size or the appearance.
    if (props.font_size || props.appearance) dict.set("DA", cos::CosObject::new_string(da));
  });
}

// Unlike a field property, a colour that is not given here is removed. Other /MK entries, such as
// the rotation /R and the caption /CA, are kept because the copy starts from the old dictionary.
std::expected<void, FormError> write_widget_look(cos::CosDocument& doc, const FormField& field,
                                                 const FieldAppearance& look) {
  return change_every_widget(doc, field, [&](cos::CosDictionary& widget) {
    cos::CosDictionary mk = mk_dictionary_copy(doc, widget);
    if (look.border_color)
      mk.set("BC", clamped_colour(*look.border_color));
    else
      mk.remove("BC");
    if (look.fill_color)
      mk.set("BG", clamped_colour(*look.fill_color));
    else
      mk.remove("BG");
    widget.set("MK", cos::CosObject(std::move(mk)));
    // /BS starts empty, so nothing of the former border style is carried over, such as the dash
    // array of a border that is now solid.
    cos::CosDictionary bs;
    // A NaN width becomes 1; other widths are held within 0 to 12, so 20 is written as 12 and -1
    // as 0.
    const double width = std::isnan(look.border_width) ? 1.0 : look.border_width;
    bs.set("W", cos::CosObject(std::clamp(width, 0.0, 12.0)));
    bs.set("S", cos::CosObject::new_name(border_style_name(look.border_style)));
    if (look.border_style == BorderStyle::Dashed) bs.set("D", cos::CosObject(cos::CosArray{cos::CosObject(3)}));
    widget.set("BS", cos::CosObject(std::move(bs)));
  });
}

std::expected<void, FormError> write_check_style(cos::CosDocument& doc, const FormField& field, CheckStyle style) {
  return change_every_widget(doc, field, [&](cos::CosDictionary& widget) {
    cos::CosDictionary mk = mk_dictionary_copy(doc, widget);
    mk.set("CA", text(check_character(style)));
    widget.set("MK", cos::CosObject(std::move(mk)));
  });
}

std::expected<void, FormError> replace_widget_da(cos::CosDocument& doc, const FormField& field, const std::string& da) {
  for (const FieldWidget& widget : field.widgets) {
    // A widget merged with its field shares the field's dictionary, whose /DA is the business of
    // write_field_dictionary.
    if (widget.id == field.id) continue;
    auto changed = change_dictionary(doc, widget.id, [&](cos::CosDictionary& dict) {
      // A widget without its own /DA is left so, and goes on inheriting the field's.
      if (dict.contains("DA")) dict.set("DA", cos::CosObject::new_string(da));
    });
    if (!changed) return changed;
  }
  return {};
}

std::expected<void, FormError> set_widget_rect(cos::CosDocument& doc, cos::ObjectId widget,
                                               const std::array<double, 4>& rect) {
  return change_dictionary(doc, widget, [&](cos::CosDictionary& dict) {
    dict.set("Rect", cos::CosObject(cos::CosArray{cos::CosObject(rect[0]), cos::CosObject(rect[1]),
                                                  cos::CosObject(rect[2]), cos::CosObject(rect[3])}));
  });
}

std::expected<void, FormError> set_widget_rotation(cos::CosDocument& doc, cos::ObjectId widget, std::int64_t angle) {
  return change_dictionary(doc, widget, [&](cos::CosDictionary& dict) {
    cos::CosDictionary mk = mk_dictionary_copy(doc, dict);
    // An unrotated widget needs no /R. Any other angle is written as given; widget_rotation
    // reduces it when reading.
    if (angle == 0)
      mk.remove("R");
    else
      mk.set("R", cos::CosObject(angle));
    set_widget_mk(dict, std::move(mk));
  });
}

// Works on a copy of /AA and stores it once at the end. Each group given first removes its old
// entries and then adds new ones if there is a script to write, so "none" and "replace" take the
// same path. Entries for other events stay as they were.
std::expected<void, FormError> write_value_scripts(cos::CosDocument& doc, const FormField& field,
                                                   const FieldProperties& props) {
  if (field.kind != FieldKind::Text && field.kind != FieldKind::Combo) {
    return std::unexpected(
        FormError::from_message("only text fields and drop-down lists have format, validate and calculate scripts"));
  }
  cos::CosDictionary aa;
  {
    const cos::ObjectRef object = doc.get_object(field.id.number);
    if (const cos::CosDictionary* dict = object->dictionary_of()) {
      if (const auto entry = lookup_aa_entry(*dict)) {
        if (auto copy = dictionary_of_handle(object_into_handle(doc, *entry))) aa = std::move(*copy);
      }
    }
  }
  if (props.format) {
    aa.remove("F");
    aa.remove("K");
    if (const auto scripts = format_scripts(*props.format)) {
      // The format script may be empty, in which case /F is left out while the keystroke script /K
      // is still written.
      if (!scripts->format.empty()) aa.set("F", javascript_action(scripts->format));
      aa.set("K", javascript_action(scripts->keystroke));
    }
  }
  if (props.validate) {
    aa.remove("V");
    // If the edit holds no range, `range` stays empty and range_validate_script decides whether
    // there is anything to write.
    std::optional<FieldRange> range;
    if (const auto* given = std::get_if<ValueRange>(&*props.validate)) range = *given;
    if (const auto script = range_validate_script(range)) aa.set("V", javascript_action(*script));
  }
  if (props.calculate) {
    aa.remove("C");
    // The default covers an edit that clears the calculation: the field then also leaves the
    // calculation order.
    FieldCalculation calculation = NoCalculation{};
    if (const auto* given = std::get_if<FieldCalculation>(&*props.calculate)) calculation = *given;
    if (const auto script = calculation_script(calculation)) aa.set("C", javascript_action(*script));
    const bool calculated = !std::holds_alternative<NoCalculation>(calculation);
    // Done before /AA is stored, so a failure here leaves the field's scripts unwritten. An edit
    // without `calculate` does not touch the order.
    if (auto order = keep_calculation_order(doc, field.id, calculated); !order) return order;
  }
  return set_field_actions_dictionary(doc, field.id, std::move(aa));
}

std::expected<void, FormError> set_field_actions_dictionary(cos::CosDocument& doc, cos::ObjectId field,
                                                            cos::CosDictionary actions) {
  return change_dictionary(doc, field, [&](cos::CosDictionary& dict) {
    if (actions.empty())
      dict.remove("AA");
    else
      dict.set("AA", cos::CosObject(std::move(actions)));
  });
}

std::expected<void, FormError> set_field_partial_name(cos::CosDocument& doc, cos::ObjectId field,
                                                      std::string_view name) {
  return change_dictionary(
      doc, field, [&](cos::CosDictionary& dict) { dict.set("T", cos::CosObject(cos::CosString::from_text(name))); });
}

}  // namespace quirelet::forms::detail
