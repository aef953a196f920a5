#include "quirelet/forms/display_appearances.hpp"

#include <string>
#include <vector>

#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/fill.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {
namespace {

// The on-state a button field's value names; none when it is off.
std::optional<std::string> button_value(const FormField& field) {
  if (field.values.empty() || field.values.front().empty() || field.values.front() == "Off") return std::nullopt;
  return field.values.front();
}

// Whether the widget's normal appearance is a dictionary holding a stream for `state`.
bool has_state_appearance(const cos::CosDocument& doc, const cos::CosDictionary& widget, std::string_view state) {
  const cos::CosObject* ap = widget.get("AP");
  if (ap == nullptr) return false;
  const cos::ObjectRef ap_object = doc.resolve(*ap);
  const cos::CosDictionary* ap_dict = ap_object ? ap_object->dictionary_of() : nullptr;
  const cos::CosObject* normal = ap_dict != nullptr ? ap_dict->get("N") : nullptr;
  if (normal == nullptr) return false;
  const cos::ObjectRef states = doc.resolve(*normal);
  const cos::CosDictionary* state_dict = states ? states->as_dictionary() : nullptr;
  return state_dict != nullptr && state_dict->contains(name_bytes_from_text(state));
}

void store_appearance(cos::CosDocument& doc, const FieldWidget& widget, const cos::CosDictionary& appearance,
                      const std::optional<std::string>& state) {
  cos::CosDictionary merged = merge_widget_appearance(doc, widget.id, appearance);
  (void)detail::change_dictionary(doc, widget.id, [&](cos::CosDictionary& dict) {
    dict.set("AP", cos::CosObject(std::move(merged)));
    if (state) dict.set("AS", cos::CosObject::new_name(name_bytes_from_text(*state)));
  });
}

// Text, combo and list values are variable text: whatever appearance the widget has may be
// older than the value, so each widget is drawn anew.
void draw_variable_text(cos::CosDocument& doc, const FormField& field) {
  for (const FieldWidget& widget : field.widgets) {
    cos::CosObject stream = detail::build_text_appearance(doc, field, widget, field.values, true);
    cos::CosDictionary appearance;
    appearance.set("N", cos::CosObject(cos::ObjectId{detail::add_object(doc, std::move(stream)), 0}));
    store_appearance(doc, widget, appearance, std::nullopt);
  }
}

// A button's look is the author's: a widget keeps the appearances it has, one lacking its
// on-state gets the writer's mark, and one without a state takes the field's value.
void draw_button_states(cos::CosDocument& doc, const FormField& field) {
  const std::optional<std::string> value = button_value(field);
  for (const FieldWidget& widget : field.widgets) {
    const cos::ObjectRef object = doc.get_object(widget.id.number);
    const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
    if (dict == nullptr) continue;
    // Radio widgets without appearances do not say which of them the value names; only a lone
    // one can be taken for it.
    const std::string on = widget.on_state                      ? *widget.on_state
                           : value && field.widgets.size() == 1 ? *value
                                                                : std::string("Yes");
    const bool missing = !has_state_appearance(doc, *dict, on);
    const bool stateless = !dict->contains("AS");
    if (!missing && !stateless) continue;
    const std::string state = value == on ? on : std::string("Off");
    cos::CosDictionary appearance;
    if (missing) appearance = detail::build_check_appearance(doc, widget, field.kind, on);
    store_appearance(doc, widget, appearance, stateless || missing ? std::optional(state) : std::nullopt);
  }
}

}  // namespace

bool form_needs_appearances(const cos::CosDocument& doc) {
  const auto form = acroform_dictionary(doc);
  if (!form) return false;
  const cos::CosObject* need = form->get("NeedAppearances");
  if (need == nullptr) return false;
  const cos::ObjectRef resolved = doc.resolve(*need);
  const bool* flag = resolved ? resolved->as_bool() : nullptr;
  return flag != nullptr && *flag;
}

std::optional<cos::CosDocument> with_display_appearances(const cos::CosDocument& doc) {
  if (!form_needs_appearances(doc)) return std::nullopt;
  const std::vector<FormField> fields = collect_fields(doc);
  if (fields.empty()) return std::nullopt;
  cos::CosDocument copy = doc.clone();
  for (const FormField& field : fields) {
    switch (field.kind) {
      case FieldKind::Text:
      case FieldKind::Combo:
      case FieldKind::List: draw_variable_text(copy, field); break;
      case FieldKind::CheckBox:
      case FieldKind::Radio: draw_button_states(copy, field); break;
      case FieldKind::PushButton:
      case FieldKind::Signature: break;
    }
  }
  return copy;
}

}  // namespace quirelet::forms
