/*
 * Walks a field tree depth first and appends a FormField for each terminal node of a known type.
 * Each level copies the inherited attributes, applies its own entries and hands the result to its
 * named kids; a node without named kids is a field, and its unnamed kids are its widgets. The
 * visited set and the output list are shared by the whole walk. Values and scripts are turned into
 * text or structured rules on the way.
 */
#include <algorithm>

#include "object_store.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_script.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

// The node's own entries applied over what it inherits, each only when usable.
void apply_own_entries(const cos::CosDocument& doc, const cos::CosDictionary& dict, InheritedFieldAttrs& attrs) {
  // The name grows by one part per level: parent "a" and T "b" give "a.b". A node without T adds
  // nothing, and an empty parent name adds no leading dot.
  if (const cos::CosObject* t = dict.get("T")) {
    if (auto partial = detail::string_or_name_text(*doc.resolve(*t)))
      attrs.parent_name = attrs.parent_name.empty() ? std::move(*partial) : attrs.parent_name + "." + *partial;
  }
  if (const auto ft = dict.get_name("FT")) attrs.field_type = std::string(*ft);
  // Only the low 32 bits are kept, so flags written as a negative integer keep their bit pattern.
  if (const cos::CosObject* ff = dict.get("Ff"))
    if (const auto flags = doc.resolve(*ff)->integer_value()) attrs.flags = static_cast<std::uint32_t>(*flags);
  // V and DV are kept as stored, references included; field_value_texts resolves them once the
  // field is built.
  if (const cos::CosObject* v = dict.get("V")) attrs.value = *v;
  if (const cos::CosObject* dv = dict.get("DV")) attrs.default_value = *dv;
  if (const cos::CosObject* da = dict.get("DA"))
    if (auto text = detail::string_or_name_text(*doc.resolve(*da))) attrs.default_appearance = std::move(*text);
  if (const cos::CosObject* q = dict.get("Q"))
    if (const auto quadding = doc.resolve(*q)->integer_value()) attrs.quadding = *quadding;
  // A negative length lifts an inherited limit, while a value that is no integer leaves it in
  // force.
  if (const cos::CosObject* max_len = dict.get("MaxLen")) {
    if (const auto n = doc.resolve(*max_len)->integer_value()) {
      if (*n >= 0)
        attrs.max_len = static_cast<std::uint64_t>(*n);
      else
        attrs.max_len.reset();
    }
  }
}

// Kids written as direct objects are left out, since the walk knows nodes by their object id.
std::vector<cos::ObjectId> kid_ids(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  std::vector<cos::ObjectId> ids;
  const cos::CosObject* kids = dict.get("Kids");
  if (kids == nullptr) return ids;
  const cos::ObjectRef resolved = doc.resolve(*kids);
  if (const cos::CosArray* items = resolved->as_array())
    for (const auto& item : *items)
      if (const auto* ref = item.as_reference()) ids.push_back(*ref);
  return ids;
}

// The additional actions of the field, or of its single widget.
std::optional<cos::CosDictionary> additional_actions(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                     bool single_widget, const std::vector<cos::ObjectId>& widgets) {
  // The field's own AA wins. One that does not resolve to a dictionary falls through to the
  // widget.
  if (const cos::CosObject* aa = dict.get("AA")) {
    const cos::ObjectRef resolved = doc.resolve(*aa);
    if (const auto* aa_dict = resolved->dictionary_of()) return aa_dict->clone();
  }
  // With several widgets, no single one can speak for the field.
  if (!single_widget || widgets.empty()) return std::nullopt;
  const cos::ObjectRef widget = doc.get_object(widgets.front().number);
  const cos::CosDictionary* widget_dict = widget->dictionary_of();
  if (widget_dict == nullptr || widget_dict->get("AA") == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*widget_dict->get("AA"));
  if (const auto* aa_dict = resolved->dictionary_of()) return aa_dict->clone();
  return std::nullopt;
}

// A blank script fills no slot and records no event. `event` is stored as a view, so it must
// outlive the field; the callers pass literals.
void keep_script(std::optional<std::string>& slot, std::vector<std::string_view>& events, std::string_view event,
                 std::string text) {
  if (detail::is_blank(text)) return;
  slot = std::move(text);
  events.push_back(event);
}

// For each event, a script the af_ parsers recognise becomes a structured rule, and one they do
// not is kept as raw text for a script runner.
void read_scripts(const cos::CosDocument& doc, const cos::CosDictionary& actions, FormField& field) {
  auto script_of = [&](std::string_view key) -> std::optional<std::string> {
    const cos::CosObject* action = actions.get(key);
    return action == nullptr ? std::nullopt : action_script_text(doc, *action);
  };
  if (auto text = script_of("F")) {
    if (auto format = af_parse_script(*text))
      field.format = std::move(*format);
    else
      keep_script(field.format_script, field.script_events, "format", std::move(*text));
  }
  // K is read only while no format is set, so a recognised F action takes precedence. From K only
  // a mask is adopted; another recognised format is dropped and not kept as a script either.
  if (std::holds_alternative<NoFormat>(field.format)) {
    if (auto text = script_of("K")) {
      if (auto format = af_parse_script(*text)) {
        if (std::holds_alternative<MaskFormat>(*format)) field.format = std::move(*format);
      } else {
        keep_script(field.keystroke_script, field.script_events, "keystroke", std::move(*text));
      }
    }
  }
  if (auto text = script_of("V")) {
    if (auto range = af_parse_range(*text))
      field.range = *range;
    else
      keep_script(field.validate_script, field.script_events, "validate", std::move(*text));
  }
  if (auto text = script_of("C")) {
    if (auto calculation = af_parse_calculation(*text))
      field.calculation = std::move(*calculation);
    else
      keep_script(field.calculate_script, field.script_events, "calculate", std::move(*text));
  }
}

std::optional<FieldKind> kind_of(const std::optional<std::string>& type, std::uint32_t flags) {
  if (!type) return std::nullopt;
  if (*type == "Tx") return FieldKind::Text;
  if (*type == "Ch") return (flags & kFlagCombo) != 0 ? FieldKind::Combo : FieldKind::List;
  if (*type == "Btn") {
    // Tested before the radio flag, so a button with both bits set is a push button.
    if ((flags & kFlagPushButton) != 0) return FieldKind::PushButton;
    return (flags & kFlagRadio) != 0 ? FieldKind::Radio : FieldKind::CheckBox;
  }
  if (*type == "Sig") return FieldKind::Signature;
  return std::nullopt;
}

}  // namespace

// `visited` and `out` must be the same objects for the whole walk, and `inherited` holds what the
// ancestors set. Nodes that cannot be read are skipped without an error.
void read_field(const cos::CosDocument& doc, cos::ObjectId node, const InheritedFieldAttrs& inherited,
                const AnnotationPageMap& pages, std::set<cos::ObjectId>& visited, std::vector<FormField>& out,
                std::uint64_t depth) {
  if (depth > kMaxFieldDepth) return;
  // Stops loops in Kids, and makes a node reachable from two parents count once, under the first.
  if (!visited.insert(node).second) return;
  const cos::ObjectRef object = doc.get_object(node.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return;

  // A copy, so that one kid's entries do not leak to its siblings.
  InheritedFieldAttrs attrs = inherited;
  apply_own_entries(doc, *dict, attrs);
  const std::vector<cos::ObjectId> kids = kid_ids(doc, *dict);

  std::vector<cos::ObjectId> field_kids;
  for (const cos::ObjectId kid : kids) {
    const cos::ObjectRef kid_object = doc.get_object(kid.number);
    const cos::CosDictionary* kid_dict = kid_object->dictionary_of();
    // T marks a kid as a field of its own; without it the kid can only be a widget of this node.
    if (kid_dict != nullptr && kid_dict->contains("T")) field_kids.push_back(kid);
  }
  // One named kid makes this node a group: it yields no field itself, and its unnamed kids are
  // passed over.
  if (!field_kids.empty()) {
    for (const cos::ObjectId kid : field_kids) read_field(doc, kid, attrs, pages, visited, out, depth + 1);
    return;
  }

  // A Rect means field and widget share one dictionary, so the node is its own only widget and
  // Kids is not used for widgets.
  const bool merged = dict->contains("Rect");
  const std::vector<cos::ObjectId> widget_ids = merged ? std::vector<cos::ObjectId>{node} : kids;
  const bool single_widget = merged || kids.size() == 1;

  const std::uint32_t flags = attrs.flags.value_or(0);
  const std::optional<FieldKind> kind = kind_of(attrs.field_type, flags);
  if (!kind) return;

  FormField field;
  if (const auto actions = additional_actions(doc, *dict, single_widget, widget_ids))
    read_scripts(doc, *actions, field);
  // The type can be dereferenced here, because kind_of gives a kind only when there is one.
  if (*attrs.field_type == "Btn" && attrs.flags && (flags & kFlagPushButton) != 0)
    field.button_action = read_activation_action(doc, *dict, widget_ids);
  field.kind = *kind;
  field.widgets = read_field_widgets(doc, widget_ids, pages, *kind);
  if (const cos::CosObject* opt = dict->get("Opt"))
    if (const auto items = array_items(doc.resolve(*opt))) field.options = read_field_options(doc, *items);
  // apply_own_entries has already added this node's T, so this is the full dotted name. Moving it
  // out is fine because `attrs` belongs to this call.
  field.name = std::move(attrs.parent_name);
  field.values = field_value_texts(doc, attrs.value);
  field.default_values = field_value_texts(doc, attrs.default_value);
  field.default_appearance = attrs.default_appearance.value_or(std::string(default_field_appearance()));
  field.quadding = attrs.quadding.value_or(0);
  field.max_len = attrs.max_len;
  field.flags = flags;
  field.id = node;
  if (const cos::CosObject* tu = dict->get("TU")) field.tooltip = object_text(doc, *tu);
  out.push_back(std::move(field));
}

std::vector<std::string> field_value_texts(const cos::CosDocument& doc, const std::optional<cos::CosObject>& value) {
  std::vector<std::string> texts;
  if (!value) return texts;
  const cos::ObjectRef resolved = doc.resolve(*value);
  // In an array each string or name counts, even an empty one or "Off"; items of other kinds are
  // skipped.
  if (const cos::CosArray* items = resolved->as_array()) {
    for (const auto& item : *items)
      if (auto text = detail::string_or_name_text(*doc.resolve(item))) texts.push_back(std::move(*text));
    return texts;
  }
  if (auto text = detail::string_or_name_text(*resolved)) {
    // Off is the unchecked state of a button, so it gives an empty list, as an empty string does.
    // reset.cpp relies on this when it takes a check box with any default as checked.
    if (!text->empty() && *text != "Off") texts.push_back(std::move(*text));
    return texts;
  }
  // Long text may be held in a stream. Decoding is capped, and a failure leaves the list empty.
  if (const cos::CosStream* stream = resolved->as_stream()) {
    if (const auto decoded = stream->decode(cos::kMaxDocumentDecodeLimit))
      texts.push_back(cos::decode_text_string(*decoded));
  }
  return texts;
}

}  // namespace quirelet::forms
