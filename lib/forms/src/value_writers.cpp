// Writing accepted values into the document: /V of the field, /AS of button widgets and the
// normal appearances of text and choice widgets.
#include <algorithm>

#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/fill.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {
namespace {

// A widget kept apart from its field is not a field, yet some files give it a /V of its own that
// other readers take for the field's value; once the field's value is written, that copy is stale.
void drop_stray_value(cos::CosDictionary& widget_dict, const FormField& field, const FieldWidget& widget) {
  // When both ids are equal the widget is the field itself, and its /V is the value just written,
  // which must stay.
  if (widget.id != field.id) widget_dict.remove("V");
}

}  // namespace

std::expected<void, FormError> write_text_value(cos::CosDocument& doc, cos::ObjectId field, std::string_view text) {
  // The edit is made on a copy and stored at the end, so an object that is no dictionary returns
  // an error with the document unchanged.
  cos::CosObject object = detail::copy_object(doc, field);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(field));
  // Empty text removes the value instead of storing an empty string.
  if (text.empty())
    dict->remove("V");
  else
    dict->set("V", cos::CosObject(cos::CosString::from_text(text)));
  // /RV is the rich-text form of the same value and would go on holding the old text.
  dict->remove("RV");
  detail::set_object(doc, field, std::move(object));
  return {};
}

// Writes the field's value first and then goes through its widgets. A field and its only widget
// may be one object, so each step takes a fresh copy that carries the earlier writes. An error at
// a later widget leaves the changes made before it in place.
std::expected<void, FormError> set_button_state(cos::CosDocument& doc, const FormField& field,
                                                const std::optional<std::string>& on) {
  {
    cos::CosObject object = detail::copy_object(doc, field.id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(field.id));
    dict->set("V", cos::CosObject::new_name(on ? name_bytes_from_text(*on) : std::string("Off")));
    detail::set_object(doc, field.id, std::move(object));
  }
  for (const FieldWidget& widget : field.widgets) {
    std::optional<std::string> widget_on = widget.on_state;
    const cos::CosObject current = detail::copy_object(doc, widget.id);
    const cos::CosDictionary* current_dict = current.dictionary_of();
    // A widget without /AP has nothing to show for its states, so one is built. Its state is named
    // after the widget's own on-state, else the requested one, else "Yes". With "2" requested and
    // no on-state, the appearance gets "2" and /AS selects it.
    if (current_dict == nullptr || !current_dict->contains("AP")) {
      const std::string appearance_name = widget.on_state ? *widget.on_state : on ? *on : std::string("Yes");
      cos::CosDictionary appearance = detail::build_check_appearance(doc, widget, field.kind, appearance_name);
      cos::CosObject object = detail::copy_object(doc, widget.id);
      cos::CosDictionary* dict = detail::writable_dictionary(object);
      if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget.id));
      dict->set("AP", cos::CosObject(std::move(appearance)));
      detail::set_object(doc, widget.id, std::move(object));
      // The widget has an on-state now; switching it on must show it, not leave it off.
      widget_on = appearance_name;
    }
    // Only widgets whose on-state equals the request are switched on. With "B" requested in a
    // group of A, B and C, the second gets /AS B and the others Off. No request turns them all
    // off.
    const std::string state = on && widget_on == *on ? *on : std::string("Off");
    // Copied again rather than reusing the earlier copy, which lacks an /AP stored just above.
    cos::CosObject object = detail::copy_object(doc, widget.id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget.id));
    dict->set("AS", cos::CosObject::new_name(name_bytes_from_text(state)));
    drop_stray_value(*dict, field, widget);
    detail::set_object(doc, widget.id, std::move(object));
  }
  return {};
}

std::expected<void, FormError> refresh_field_appearances(cos::CosDocument& doc, const FormField& field,
                                                         std::span<const std::string> values,
                                                         FormScriptRunner& runner) {
  std::vector<std::string> display(values.begin(), values.end());
  bool apply_format = true;
  // A format script takes the place of the built-in format. Its result is already display text, so
  // apply_format is turned off to keep it from being formatted twice.
  if (values.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) && field.format_script) {
    // The fields are collected from the document now, so the script is given values as they
    // currently stand there.
    const std::vector<FormField> fields = collect_fields(doc);
    display = {runner.run(FieldEventKind::Format, *field.format_script, field, values.front(), fields).value};
    apply_format = false;
  }
  // Each widget gets a stream of its own, because size, rotation, border and alignment can differ
  // between widgets of one field.
  for (const FieldWidget& widget : field.widgets) {
    cos::CosObject stream = detail::build_text_appearance(doc, field, widget, display, apply_format);
    const std::uint32_t number = detail::add_object(doc, std::move(stream));
    cos::CosDictionary appearance;
    appearance.set("N", cos::CosObject(cos::ObjectId{number, 0}));
    // The merge reads the old /AP from the document, so it must come before the new one is stored.
    cos::CosDictionary merged = merge_widget_appearance(doc, widget.id, appearance);
    cos::CosObject object = detail::copy_object(doc, widget.id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget.id));
    dict->set("AP", cos::CosObject(std::move(merged)));
    // /AS picks one of several named states; the new /N is a single stream and has none.
    dict->remove("AS");
    drop_stray_value(*dict, field, widget);
    detail::set_object(doc, widget.id, std::move(object));
  }
  return {};
}

namespace {

// The keys of a dictionary value (a reference followed); none for anything else, streams too.
std::optional<std::vector<std::string>> state_names(const cos::CosDocument& doc, const cos::CosObject* value) {
  // Nullopt means the value is not a dictionary of states, while an empty list means a dictionary
  // without any. The merge below keeps old states only for a list with entries.
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*value);
  const cos::CosDictionary* dict = resolved->as_dictionary();
  if (dict == nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : dict->entries()) names.push_back(entry.key);
  return names;
}

}  // namespace

cos::CosDictionary merge_widget_appearance(const cos::CosDocument& doc, cos::ObjectId widget,
                                           const cos::CosDictionary& appearance) {
  // Starts from a copy of the old /AP so that its other keys survive, prunes the old /D and /R,
  // and lets the new entries overwrite last.
  cos::CosDictionary result;
  const cos::ObjectRef object = doc.get_object(widget.number);
  if (const cos::CosDictionary* dict = object->dictionary_of(); dict != nullptr && dict->contains("AP")) {
    const cos::ObjectRef old = doc.resolve(*dict->get("AP"));
    if (const cos::CosDictionary* old_dict = old->dictionary_of()) result = old_dict->clone();
  }
  const auto states = state_names(doc, appearance.get("N"));
  for (const std::string_view key : {std::string_view("D"), std::string_view("R")}) {
    // A key the new appearance brings itself needs no pruning, as the last loop replaces it.
    if (appearance.contains(key)) continue;
    const cos::CosObject* old_value = result.get(key);
    const cos::ObjectRef old_resolved = old_value != nullptr ? doc.resolve(*old_value) : nullptr;
    const cos::CosDictionary* old_states = old_resolved ? old_resolved->as_dictionary() : nullptr;
    // Old down and rollover looks are kept only for states the new /N also has: an old /D with Yes
    // and Off beside a new /N with only Yes keeps Yes.
    if (states && !states->empty() && old_states != nullptr) {
      cos::CosDictionary kept;
      for (const auto& entry : old_states->entries())
        if (std::find(states->begin(), states->end(), entry.key) != states->end()) kept.entries().push_back(entry);
      if (!kept.empty()) {
        result.set(std::string(key), cos::CosObject(std::move(kept)));
        continue;
      }
    }
    // Reached when the new /N is a single stream, as for text fields, or when no state matches. A
    // leftover /D or /R would show the old look while the widget is pressed or hovered over.
    result.remove(key);
  }
  for (const auto& entry : appearance.entries()) result.set(entry.key, entry.value);
  return result;
}

}  // namespace quirelet::forms
