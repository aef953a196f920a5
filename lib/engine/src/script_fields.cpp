// The exchange of field records with the script host: records built from the form's fields,
// the changes read back from a run, and the document information scripts read.
#include <algorithm>
#include <climits>
#include <cmath>

#include "quirelet/engine/script_host.hpp"

namespace quirelet::engine {
namespace {

// Bits of a form field's /Ff flags.
constexpr std::uint32_t kFlagReadOnly = 0x1;
constexpr std::uint32_t kFlagRequired = 0x2;
// Written by the XFA layout on a button whose click event has a script; any value marks it.
constexpr std::string_view kXfaClickKey = "QZXfaClick";

js::ScriptFieldKind script_kind(forms::FieldKind kind) {
  switch (kind) {
    case forms::FieldKind::Text: return js::ScriptFieldKind::Text;
    case forms::FieldKind::CheckBox: return js::ScriptFieldKind::CheckBox;
    case forms::FieldKind::Radio: return js::ScriptFieldKind::Radio;
    case forms::FieldKind::Combo: return js::ScriptFieldKind::Combo;
    case forms::FieldKind::List: return js::ScriptFieldKind::List;
    case forms::FieldKind::PushButton: return js::ScriptFieldKind::PushButton;
    case forms::FieldKind::Signature: return js::ScriptFieldKind::Signature;
  }
  // Reached just for a value outside the enumeration; such a field is treated as text.
  return js::ScriptFieldKind::Text;
}

// Annotation flags of the widget: an Integer, or a finite whole Real saturated; else 4.
std::int64_t widget_flags(const cos::CosDocument& document, cos::ObjectId widget) {
  const cos::ObjectRef object = document.get_object(widget.number);
  const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
  const cos::CosObject* f = dict != nullptr ? dict->get("F") : nullptr;
  // 4 is the Print flag, which display_code turns into 0, so a widget without /F counts as
  // visible.
  if (f == nullptr) return 4;
  if (const std::int64_t* integer = f->as_integer()) return *integer;
  // 4.0 is read as 4, while 4.5, NaN and infinities fall through to the default.
  if (const double* real = f->as_real(); real != nullptr && std::isfinite(*real) && std::trunc(*real) == *real) {
    // 2^63 is the first whole double past the range; -2^63 itself converts exactly.
    if (*real >= 9223372036854775808.0) return INT64_MAX;
    // Converting a double outside the range of int64_t is undefined, so both ends are cut off
    // before the cast.
    if (*real < -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(*real);
  }
  return 4;
}

// Turns annotation flags into the display codes of Acrobat scripts: 0 visible, 1 hidden, 2 not
// printed, 3 not viewed. The order of the tests matters: 36 (32 + 4) must give 3, and testing 4
// first would give 0. Flags of 0 give 2.
std::int32_t display_code(std::int64_t flags) {
  if ((flags & 2) != 0) return 1;
  if ((flags & 32) != 0) return 3;
  if ((flags & 4) != 0) return 0;
  return 2;
}

}  // namespace

// Appends the lists of `from` behind those already collected, so messages and requests keep the
// order of the runs. `from` is taken by value because its items are moved out.
void merge_script_outcome(PendingScriptEffects& into, PendingScriptEffects from) {
  auto move_into = [](auto& to, auto& items) {
    to.insert(to.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  };
  move_into(into.messages, from.messages);
  move_into(into.console_lines, from.console_lines);
  move_into(into.requests, from.requests);
  move_into(into.notices, from.notices);
}

ScriptFieldRecord build_script_field(const cos::CosDocument& document, const forms::FormField& field) {
  ScriptFieldRecord record;
  record.char_limit = field.max_len;
  record.name = field.name;
  record.values = field.values;
  record.default_values = field.default_values;
  record.kind = script_kind(field.kind);
  if (field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio) {
    // Check boxes and radio buttons have their widgets' on states as items: states A and B give
    // {A, A} and {B, B}. A widget without one is skipped, and a state shared by two widgets
    // appears twice.
    for (const forms::FieldWidget& widget : field.widgets)
      if (widget.on_state) record.items.push_back({*widget.on_state, *widget.on_state});
  } else {
    for (const forms::FieldOption& option : field.options)
      record.items.push_back({option.export_value, option.display_text});
  }
  // The first widget speaks for the whole field; a field without widgets counts as visible.
  record.display = field.widgets.empty() ? 0 : display_code(widget_flags(document, field.widgets.front().id));
  record.readonly = (field.flags & kFlagReadOnly) != 0;
  record.required = (field.flags & kFlagRequired) != 0;
  return record;
}

// Compares a returned record with the one of the same name handed to the script. A name not found
// there yields nothing, so a run cannot introduce fields. Differences in items, limits or default
// values are not looked at.
std::optional<ScriptFieldChange> next_script_field_change(std::span<const ScriptFieldRecord> before,
                                                          const ScriptFieldRecord& returned) {
  const auto given =
      std::find_if(before.begin(), before.end(), [&](const ScriptFieldRecord& r) { return r.name == returned.name; });
  if (given == before.end()) return std::nullopt;
  // Without this test an untouched field would come back as a change holding just its name.
  if (given->values == returned.values && given->display == returned.display && given->readonly == returned.readonly &&
      given->required == returned.required)
    return std::nullopt;
  ScriptFieldChange change;
  change.name = returned.name;
  // Unchanged parts stay unassigned: if a script hides a visible field, the change carries display
  // 1 and no values.
  if (given->values != returned.values) change.values = returned.values;
  if (given->display != returned.display) change.display = static_cast<std::uint32_t>(returned.display);
  if (given->readonly != returned.readonly) change.read_only = returned.readonly;
  if (given->required != returned.required) change.required = returned.required;
  return change;
}

// Changes follow the order of `after`. A record missing from `after` gives no change, so it is not
// taken as a deletion.
std::vector<ScriptFieldChange> collect_script_fields(std::span<const ScriptFieldRecord> before,
                                                     std::span<const ScriptFieldRecord> after) {
  std::vector<ScriptFieldChange> changes;
  changes.reserve(4);
  for (const ScriptFieldRecord& returned : after) {
    if (std::optional<ScriptFieldChange> change = next_script_field_change(before, returned))
      changes.push_back(std::move(*change));
  }
  return changes;
}

// Adds to what the caller passes in: names are appended, repeats included, and clears_form is set
// but not reset, so both must be initialised before the first call. Batches are walked
// recursively, in order.
void collect_filled_fields(const EditOperation& operation, std::vector<std::string>& names, bool& clears_form) {
  if (const auto* fill = operation.get_if<EditOperation::FillField>()) names.push_back(fill->name);
  if (operation.get_if<EditOperation::ClearForm>() != nullptr) clears_form = true;
  if (const auto* batch = operation.get_if<EditOperation::Batch>()) {
    for (const EditOperation& member : batch->operations) collect_filled_fields(member, names, clears_form);
  }
}

void mark_xfa_click_buttons(const cos::CosDocument& document, std::vector<forms::FormField>& fields) {
  const auto marked = [&](cos::ObjectId id) {
    const cos::ObjectRef object = document.get_object(id.number);
    const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
    return dict != nullptr && dict->contains(kXfaClickKey);
  };
  for (forms::FormField& field : fields) {
    // A button that already has an action keeps it; the mark is a fallback.
    if (field.kind != forms::FieldKind::PushButton || field.button_action) continue;
    // The key may sit on the field's own dictionary or on one of its widgets, so both are checked.
    if (marked(field.id) ||
        std::ranges::any_of(field.widgets, [&](const forms::FieldWidget& w) { return marked(w.id); }))
      field.button_action = forms::XfaClickAction{};
  }
}

}  // namespace quirelet::engine
