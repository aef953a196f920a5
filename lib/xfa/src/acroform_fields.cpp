/*
 * Flattens the AcroForm field tree of a document into a list of named field states, and writes a
 * new value back to one field of such a list. Reading goes from the catalog through AcroForm and
 * Fields down the Kids, handing type and flags from parent to child. Writing looks the field up by
 * its full name and uses the object number and generation stored with it, so the list must have
 * been read from the same document. For buttons the write also sets the shown state of each
 * widget, to keep it in step with the field's value.
 */
#include "quirelet/xfa/acroform_fields.hpp"

#include <algorithm>

#include "cos_access.hpp"

namespace quirelet::xfa {

namespace {

// Entries of Fields start at depth 0 and walk() gives up only above this number, so 65 levels can
// be read.
constexpr std::size_t kMaxFieldDepth = 64;
// PDF numbers flag bits from 1, so the radio flag at bit position 16 is 1 << 15, and the push
// button flag at position 17 is 1 << 16.
constexpr std::int64_t kRadioFlag = 1 << 15;
constexpr std::int64_t kPushButtonFlag = 1 << 16;

// FT and Ff may stand on a parent only. walk() takes this record by value, so what one branch
// overrides never reaches its siblings.
struct Inherited {
  std::string type;
  std::int64_t flags = 0;
};

// Tries a string first, then a name, then an array, whose text elements are joined with line
// feeds: a list value of "a" and "b" gives "a\nb". Other elements are skipped, and any other kind
// of value gives an empty text.
std::string value_text(const cos::CosObject& value) {
  if (auto text = detail::text_of(value)) return *text;
  if (const auto name = value.name()) return std::string(*name);
  std::string joined;
  if (const cos::CosArray* array = value.as_array())
    for (const cos::CosObject& element : *array)
      if (auto text = detail::text_of(element)) joined += (joined.empty() ? "" : "\n") + *text;
  return joined;
}

// The type and flags come from `inherited`, which walk() has already updated with this
// dictionary's own entries. Push buttons, signatures and fields without a known type keep
// XfaFieldNone.
XfaFieldState state_of(const cos::CosDocument& document, const cos::CosDictionary& dict, std::string name,
                       cos::ObjectId id, const Inherited& inherited) {
  XfaFieldState state{std::move(name), XfaFieldNone{}, id.number, id.generation};
  const detail::Held value = detail::resolve_entry(document, dict, "V");
  if (inherited.type == "Tx" || inherited.type == "Ch") {
    state.state = XfaFieldText{value_text(*value)};
  } else if (inherited.type == "Btn" && (inherited.flags & kPushButtonFlag) == 0) {
    // A button value that is not a name counts as not selected, just like the name Off.
    const auto on = value->name();
    const bool selected = on && *on != "Off";
    if ((inherited.flags & kRadioFlag) != 0) {
      state.state = XfaFieldRadio{selected ? std::optional<std::string>(std::string(*on)) : std::nullopt};
    } else {
      state.state = XfaFieldCheck{selected};
    }
  }
  return state;
}

// Kids can hold child fields or merely the widgets of one field, and the partial name T tells them
// apart. One kid with a T is enough to make the parent a branch, which walk() then does not list
// itself.
bool has_named_kids(const cos::CosDocument& document, const cos::CosArray& kids) {
  return std::any_of(kids.begin(), kids.end(), [&](const cos::CosObject& kid) {
    const detail::Held held = detail::resolve(document, &kid);
    return held.dictionary() != nullptr && held.dictionary()->contains("T");
  });
}

// Lists the leaf fields below `id` in document order. Names grow by one part per level: parent
// "form" and T "city" give "form.city", while a node without T keeps its parent's name. `path`
// holds only the object numbers of the ancestors, so a cycle in Kids ends here, yet a field
// reached through two different parents is listed twice.
void walk(const cos::CosDocument& document, cos::ObjectId id, const std::string& parent, Inherited inherited,
          std::size_t depth, std::vector<std::uint32_t>& path, std::vector<XfaFieldState>& out) {
  if (depth > kMaxFieldDepth || std::find(path.begin(), path.end(), id.number) != path.end()) return;
  const cos::ObjectRef object = document.get_object(id.number);
  const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
  if (dict == nullptr) return;
  std::string name = parent;
  if (auto partial = detail::text_of(*detail::resolve_entry(document, *dict, "T")))
    name = parent.empty() ? *partial : parent + "." + *partial;
  if (const auto type = dict->get_name("FT")) inherited.type = std::string(*type);
  if (const auto flags = detail::resolve_entry(document, *dict, "Ff")->integer_value()) inherited.flags = *flags;
  const detail::Held kids = detail::resolve_entry(document, *dict, "Kids");
  if (kids->as_array() == nullptr || !has_named_kids(document, *kids->as_array())) {
    out.push_back(state_of(document, *dict, std::move(name), id, inherited));
    return;
  }
  path.push_back(id.number);
  for (const cos::CosObject& kid : *kids->as_array())
    if (const cos::ObjectId* ref = kid.as_reference()) walk(document, *ref, name, inherited, depth + 1, path, out);
  // Must undo the push above, or later siblings would take this node for one of their ancestors.
  path.pop_back();
}

// The appearance states a widget can show besides Off.
std::vector<std::string> on_states(const cos::CosDocument& document, const cos::CosDictionary& widget) {
  std::vector<std::string> names;
  const detail::Held ap = detail::resolve_entry(document, widget, "AP");
  if (ap.dictionary() == nullptr) return names;
  const detail::Held normal = detail::resolve_entry(document, *ap.dictionary(), "N");
  if (normal.dictionary() == nullptr) return names;
  for (const cos::CosDictEntry& entry : normal.dictionary()->entries())
    if (entry.key != "Off") names.push_back(entry.key);
  return names;
}

// Widgets: the kids of the field, or the field itself when it has none.
std::vector<cos::ObjectId> widgets_of(const cos::CosDocument& document, cos::ObjectId field) {
  const detail::Held kids = detail::field_entry(document, field.number, "Kids");
  std::vector<cos::ObjectId> widgets;
  if (const cos::CosArray* array = kids->as_array())
    for (const cos::CosObject& kid : *array)
      if (const cos::ObjectId* ref = kid.as_reference()) widgets.push_back(*ref);
  if (widgets.empty()) widgets.push_back(field);
  return widgets;
}

// Changes a clone and stores it back as a whole. An empty `value` removes the key.
void set_entry(cos::CosDocument& document, cos::ObjectId id, std::string_view key,
               std::optional<cos::CosObject> value) {
  cos::CosObject object = document.get_object(id.number)->clone();
  cos::CosDictionary* dict = object.as_dictionary();
  // A stream keeps its entries in a dictionary of its own, so that one is edited instead.
  if (dict == nullptr && object.as_stream() != nullptr) dict = &object.as_stream()->dict;
  if (dict == nullptr) return;
  if (value) {
    dict->set(std::string(key), std::move(*value));
  } else {
    dict->remove(key);
  }
  detail::set_object(document, id, std::move(object));
}

// `chosen` has three meanings: nullopt turns every widget off, an empty string picks each widget's
// first on state, and a name turns on only the widgets that have that state. With two widgets
// whose states are "A" and "B", choosing "B" sets AS to Off and B, and V to B. A name no widget
// has leaves everything, V included, at Off.
void set_buttons(cos::CosDocument& document, cos::ObjectId field, const std::optional<std::string>& chosen) {
  std::optional<std::string> value_name;
  for (const cos::ObjectId widget : widgets_of(document, field)) {
    const cos::ObjectRef object = document.get_object(widget.number);
    const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
    if (dict == nullptr) continue;
    const std::vector<std::string> states = on_states(document, *dict);
    std::string shown = "Off";
    if (chosen && !states.empty() &&
        (chosen->empty() || std::find(states.begin(), states.end(), *chosen) != states.end()))
      shown = chosen->empty() ? states.front() : *chosen;
    if (shown != "Off") value_name = shown;
    set_entry(document, widget, "AS", cos::CosObject::new_name(shown));
  }
  // Written after the loop because V must name a state some widget really shows; if several are
  // on, the last one's name is taken.
  set_entry(document, field, "V", cos::CosObject::new_name(value_name.value_or("Off")));
}

}  // namespace

// Any missing step on the way to the Fields array gives an empty list, not an error. Entries that
// are not references are passed over, since a field is later written through its object number.
std::vector<XfaFieldState> read_xfa_field_states(const cos::CosDocument& document) {
  std::vector<XfaFieldState> out;
  const cos::CosObject* root = document.trailer().get("Root");
  const detail::Held catalog = detail::resolve(document, root);
  if (catalog.dictionary() == nullptr) return out;
  const detail::Held acroform = detail::resolve_entry(document, *catalog.dictionary(), "AcroForm");
  if (acroform.dictionary() == nullptr) return out;
  const detail::Held fields = detail::resolve_entry(document, *acroform.dictionary(), "Fields");
  if (fields->as_array() == nullptr) return out;
  std::vector<std::uint32_t> path;
  for (const cos::CosObject& field : *fields->as_array())
    if (const cos::ObjectId* ref = field.as_reference()) walk(document, *ref, "", {}, 0, path, out);
  return out;
}

// The first field with the name wins if there are duplicates. The result says only that the name
// was found: an update holding no value changes nothing and still returns true. `fields` is not
// touched, so it keeps the old state until it is read again.
bool set_acroform_field_value(cos::CosDocument& document, const std::vector<XfaFieldState>& fields,
                              const XfaFieldUpdate& update) {
  const auto field =
      std::find_if(fields.begin(), fields.end(), [&](const XfaFieldState& f) { return f.name == update.name; });
  if (field == fields.end()) return false;
  const cos::ObjectId id{field->object_number, field->generation};
  if (const auto* text = std::get_if<XfaFieldText>(&update.value)) {
    set_entry(document, id, "V", cos::CosObject(cos::CosString::from_text(text->text)));
  } else if (const auto* check = std::get_if<XfaFieldCheck>(&update.value)) {
    // A check box shows its own on state, whatever it is named.
    set_buttons(document, id, check->checked ? std::optional<std::string>("") : std::nullopt);
  } else if (const auto* radio = std::get_if<XfaFieldRadio>(&update.value)) {
    set_buttons(document, id, radio->selected);
  }
  return true;
}

}  // namespace quirelet::xfa
