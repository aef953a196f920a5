/*
 * Recomputes calculated fields one after another and writes each changed result back with fresh
 * appearances. The order is fixed from the fields as they were at the start, but the fields are
 * collected again at every step, so a later calculation sees earlier results. A field is computed
 * either by the script runner or by the built-in simple calculation. An error ends the run and
 * leaves earlier writes in the document.
 */
#include <algorithm>
#include <array>

#include "object_store.hpp"
#include "quirelet/forms/calculate.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::forms {

namespace {

// The pointer points into `fields` and is valid only while that vector lives unchanged. Of several
// fields with one name the first is found.
const FormField* field_named(const std::vector<FormField>& fields, std::string_view name) {
  const auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  return it == fields.end() ? nullptr : &*it;
}

// /CO first (repetitions kept), then every other calculated field in field order.
std::vector<std::string> calculation_order(const cos::CosDocument& doc, const std::vector<FormField>& fields) {
  std::vector<std::string> order;
  if (const auto acroform = acroform_dictionary(doc)) {
    // With CO listing c, a, c and calculated fields a, b, c, the order is c, a, c, b.
    if (const cos::CosObject* co = acroform->get("CO")) {
      const cos::ObjectRef resolved = doc.resolve(*co);
      if (const cos::CosArray* items = resolved->as_array()) {
        for (const auto& item : *items) {
          const auto* ref = item.as_reference();
          if (ref == nullptr) continue;
          const auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.id == *ref; });
          if (it != fields.end()) order.push_back(it->name);
        }
      }
    }
  }
  for (const FormField& field : fields)
    if (field.has_calculation() && std::find(order.begin(), order.end(), field.name) == order.end())
      order.push_back(field.name);
  return order;
}

}  // namespace

std::expected<std::uint64_t, FormError> recalculate_fields(cos::CosDocument& doc, FormScriptRunner& runner) {
  const std::vector<FormField> initial = collect_fields(doc);
  // Without this, a CO array alone would still put uncalculated fields through the loop.
  if (std::none_of(initial.begin(), initial.end(), [](const FormField& f) { return f.has_calculation(); })) return 0;
  std::uint64_t count = 0;
  for (const std::string& name : calculation_order(doc, initial)) {
    const std::vector<FormField> fields = collect_fields(doc);
    const FormField* field = field_named(fields, name);
    if (field == nullptr) continue;
    const std::string old_value = field->values.empty() ? std::string() : field->values.front();
    std::string new_value;
    if (field->calculate_script) {
      FieldScriptOutcome outcome =
          runner.run(FieldEventKind::Calculate, *field->calculate_script, field->clone(), old_value, fields);
      // Changes the script made to other fields are applied even when it rejects its own value, so
      // this comes before the check of `accepted`.
      if (auto applied = apply_script_changes(doc, outcome.changes, field->name); !applied)
        return std::unexpected(std::move(applied.error()));
      if (!outcome.accepted) continue;
      new_value = std::move(outcome.value);
    } else {
      const FieldValueLookup lookup = [&fields](std::string_view n) { return field_value_lookup(fields, n); };
      auto result = af_simple_calculate(field->calculation, lookup);
      if (!result) continue;
      new_value = std::move(*result);
    }
    // The script's changes may have rewritten this very field, so it is looked up again before its
    // object is copied.
    const std::vector<FormField> current = collect_fields(doc);
    const FormField* target = field_named(current, name);
    if (target == nullptr) continue;
    // An unchanged value is not written or counted, and only text and combo fields take a computed
    // one.
    if (new_value == old_value || (target->kind != FieldKind::Text && target->kind != FieldKind::Combo)) continue;
    cos::CosObject object = detail::copy_object(doc, target->id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(target->id));
    // V goes on the field's own dictionary and is stored before the appearances are redrawn, so
    // both carry the new value.
    dict->set("V", cos::CosObject(cos::CosString::from_text(new_value)));
    detail::set_object(doc, target->id, std::move(object));
    const std::array<std::string, 1> values{new_value};
    if (auto refreshed = refresh_field_appearances(doc, target->clone(), values, runner); !refreshed)
      return std::unexpected(std::move(refreshed.error()));
    // Counts writes, not fields: one listed twice in CO can add two.
    ++count;
  }
  return count;
}

}  // namespace quirelet::forms
