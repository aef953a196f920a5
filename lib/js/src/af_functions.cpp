// The AF helpers that form scripts call (AFNumber_Format and the rest). Each one is bound to the
// forms library: its arguments are written back as the call the library reads, and the library's
// own formatting, checks and calculations do the work on the event.
#include <algorithm>
#include <cmath>
#include <string>

#include "host_access.hpp"
#include "host_objects.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/af_script.hpp"
#include "quirelet/forms/calculate.hpp"

namespace quirelet::js::detail {
namespace {

constexpr const char* kCallName = DUK_HIDDEN_SYMBOL("af");

// The script text of one argument; arrays become array literals, depth-bounded.
std::string argument_text(duk_context* ctx, duk_idx_t index, int depth) {
  index = duk_normalize_index(ctx, index);
  if (duk_is_number(ctx, index)) {
    const double number = duk_get_number(ctx, index);
    return std::isfinite(number) ? forms::shortest_number_text(number) : "0";
  }
  if (duk_is_boolean(ctx, index)) return duk_get_boolean(ctx, index) ? "true" : "false";
  if (duk_is_null_or_undefined(ctx, index)) return "\"\"";
  if (duk_is_array(ctx, index) && depth < 4) {
    std::string out = "[";
    duk_get_prop_string(ctx, index, "length");
    const std::uint64_t length = std::min<std::uint64_t>(index_of_number(duk_to_number(ctx, -1)), 10'000);
    duk_pop(ctx);
    for (std::uint64_t i = 0; i < length; ++i) {
      // Nested arrays multiply the cap per level; the run's limits bound the whole walk.
      count_native_step(ctx);
      duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(i));
      if (i > 0) out += ", ";
      out += argument_text(ctx, -1, depth + 1);
      duk_pop(ctx);
    }
    return out + "]";
  }
  return forms::js_string_literal(js_value_to_text(ctx, index));
}

// The call as the forms library reads it, under the given name.
std::string call_text(duk_context* ctx, std::string_view name) {
  std::string text(name);
  text += "(";
  const duk_idx_t count = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += argument_text(ctx, i, 0);
  }
  return text + ");";
}

void push_event_object(duk_context* ctx) {
  duk_get_global_string(ctx, "event");
}

std::string event_text(duk_context* ctx, const char* key) {
  push_event_object(ctx);
  duk_get_prop_string(ctx, -1, key);
  std::string text = js_value_to_text(ctx, -1);
  duk_pop_2(ctx);
  return text;
}

bool event_flag(duk_context* ctx, const char* key) {
  push_event_object(ctx);
  duk_get_prop_string(ctx, -1, key);
  const bool flag = duk_to_boolean(ctx, -1) != 0;
  duk_pop_2(ctx);
  return flag;
}

void set_event_value(duk_context* ctx, std::string_view value) {
  push_event_object(ctx);
  push_text(ctx, value);
  duk_put_prop_string(ctx, -2, "value");
  duk_pop(ctx);
}

// Rejects the event as Acrobat does: rc false and the message shown.
void reject_event(duk_context* ctx, std::string message) {
  push_event_object(ctx);
  duk_push_false(ctx);
  duk_put_prop_string(ctx, -2, "rc");
  duk_pop(ctx);
  charge_output_or_throw(ctx, message.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().alerts.push_back(std::move(message));
}

std::string called_name(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kCallName);
  std::string name = string_at(ctx, -1);
  duk_pop_2(ctx);
  return name;
}

// The format call a keystroke helper stands for.
std::string format_name_of(std::string_view name) {
  if (name == "AFSpecial_KeystrokeEx") return std::string(name);
  std::string format(name);
  if (const std::size_t at = format.find("_Keystroke"); at != std::string::npos) format.replace(at, 10, "_Format");
  return format;
}

duk_ret_t af_format(duk_context* ctx) {
  const std::string text = call_text(ctx, called_name(ctx));
  const auto format = forms::af_parse_script(text);
  if (!format) return 0;
  set_event_value(ctx, forms::format_field_value(*format, event_text(ctx, "value")));
  return 0;
}

duk_ret_t af_keystroke(duk_context* ctx) {
  const std::string text = call_text(ctx, format_name_of(called_name(ctx)));
  const auto format = forms::af_parse_script(text);
  if (!format || !event_flag(ctx, "willCommit")) return 0;
  const std::string target = event_text(ctx, "targetName");
  const forms::KeystrokeResult checked = forms::check_field_keystroke(*format, target, event_text(ctx, "value"));
  if (checked.kept)
    set_event_value(ctx, *checked.kept);
  else
    reject_event(ctx, checked.message);
  return 0;
}

duk_ret_t af_range_validate(duk_context* ctx) {
  const auto range = forms::af_parse_range(call_text(ctx, "AFRange_Validate"));
  if (!range) return 0;
  if (auto message = forms::check_field_range(range, event_text(ctx, "value"))) reject_event(ctx, std::move(*message));
  return 0;
}

duk_ret_t af_simple_calculate(duk_context* ctx) {
  const auto calculation = forms::af_parse_calculation(call_text(ctx, "AFSimple_Calculate"));
  if (!calculation) return 0;
  std::vector<ScriptField> fields;
  {
    const StateBorrow borrow(ctx, false);
    fields = borrow.state().fields;
  }
  const forms::FieldValueLookup lookup = [&fields](std::string_view name) {
    std::vector<std::string> values;
    for (const ScriptField& field : fields) {
      const bool named = field.name == name || (field.name.size() > name.size() && field.name.starts_with(name) &&
                                                field.name[name.size()] == '.');
      if (named) values.push_back(field.values.empty() ? std::string() : field.values.front());
    }
    return values;
  };
  if (auto value = forms::af_simple_calculate(*calculation, lookup)) set_event_value(ctx, *value);
  return 0;
}

duk_ret_t af_make_number(duk_context* ctx) {
  if (duk_get_top(ctx) > 0 && duk_is_number(ctx, 0)) {
    duk_dup(ctx, 0);
    return 1;
  }
  if (const auto number = forms::parse_number_text(js_value_to_text(ctx, 0)))
    duk_push_number(ctx, *number);
  else
    duk_push_null(ctx);
  return 1;
}

// The field's text as it would read with the event's change typed over its selection.
duk_ret_t af_merge_change(duk_context* ctx) {
  if (event_flag(ctx, "willCommit")) {
    push_text(ctx, event_text(ctx, "value"));
    return 1;
  }
  const std::string value = event_text(ctx, "value");
  const std::string change = event_text(ctx, "change");
  push_event_object(ctx);
  duk_get_prop_string(ctx, -1, "selStart");
  const std::uint64_t start = index_of_number(duk_to_number(ctx, -1));
  duk_get_prop_string(ctx, -2, "selEnd");
  const std::uint64_t end = index_of_number(duk_to_number(ctx, -1));
  duk_pop_3(ctx);
  // Selection positions count characters; our texts are UTF-8.
  std::u32string points;
  base::for_each_code_point(value, [&](char32_t c) { points.push_back(c); });
  const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(start, points.size()));
  const std::size_t to = static_cast<std::size_t>(std::clamp<std::uint64_t>(end, from, points.size()));
  std::string merged;
  for (std::size_t i = 0; i < from; ++i) base::append_utf8(merged, points[i]);
  merged += change;
  for (std::size_t i = to; i < points.size(); ++i) base::append_utf8(merged, points[i]);
  push_text(ctx, merged);
  return 1;
}

struct Helper {
  const char* name;
  duk_c_function function;
  duk_int_t length;
};

constexpr Helper kHelpers[] = {
    {"AFNumber_Format", af_format, 6},
    {"AFNumber_Keystroke", af_keystroke, 6},
    {"AFPercent_Format", af_format, 2},
    {"AFPercent_Keystroke", af_keystroke, 2},
    {"AFDate_FormatEx", af_format, 1},
    {"AFDate_KeystrokeEx", af_keystroke, 1},
    {"AFDate_Format", af_format, 1},
    {"AFDate_Keystroke", af_keystroke, 1},
    {"AFTime_FormatEx", af_format, 1},
    {"AFTime_KeystrokeEx", af_keystroke, 1},
    {"AFTime_Format", af_format, 1},
    {"AFTime_Keystroke", af_keystroke, 1},
    {"AFSpecial_Format", af_format, 1},
    {"AFSpecial_Keystroke", af_keystroke, 1},
    {"AFSpecial_KeystrokeEx", af_keystroke, 1},
    {"AFRange_Validate", af_range_validate, 4},
    {"AFSimple_Calculate", af_simple_calculate, 2},
    {"AFMakeNumber", af_make_number, 1},
    {"AFMergeChange", af_merge_change, 1},
};

}  // namespace

void install_af_functions(duk_context* ctx) {
  duk_push_global_object(ctx);
  for (const Helper& helper : kHelpers) {
    duk_push_string(ctx, helper.name);
    push_bound_function(ctx, helper.function, helper.length, helper.name, helper.name);
    duk_push_string(ctx, helper.name);
    duk_put_prop_string(ctx, -2, kCallName);
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                     DUK_DEFPROP_SET_CONFIGURABLE);
  }
  duk_pop(ctx);
}

}  // namespace quirelet::js::detail
