// The field object: fifteen accessors and four methods, each a native bound to one full field
// name that reads or changes the field's record in the run's host state.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "host_access.hpp"
#include "host_objects.hpp"
#include "number_text.hpp"

namespace quirelet::js::detail {
namespace {

constexpr const char* kBoundName = DUK_HIDDEN_SYMBOL("field");

bool argument_present(duk_context* ctx, duk_idx_t index) {
  return duk_get_top(ctx) > index;
}

// A flag that is true only when the argument is absent.
bool flag_argument(duk_context* ctx, duk_idx_t index) {
  if (!argument_present(ctx, index)) return true;
  duk_dup(ctx, index);
  const bool flag = duk_to_boolean(ctx, -1) != 0;
  duk_pop(ctx);
  return flag;
}

// ToBoolean of the argument; a missing one reads as undefined.
bool boolean_of(duk_context* ctx, duk_idx_t index) {
  if (!argument_present(ctx, index)) return false;
  return duk_to_boolean(ctx, index) != 0;
}

double number_argument(duk_context* ctx, duk_idx_t index) {
  if (!argument_present(ctx, index)) return std::nan("");
  duk_dup(ctx, index);
  const double number = duk_to_number(ctx, -1);
  duk_pop(ctx);
  return number;
}

bool is_box(const ScriptField& field) {
  return field.kind == ScriptFieldKind::CheckBox || field.kind == ScriptFieldKind::Radio;
}

// Changes the record as the single writer and marks it changed.
template <class Change>
void change_record(duk_context* ctx, const std::string& name, Change&& change) {
  const std::size_t index = find_field_index(ctx, name);
  const StateBorrow borrow(ctx, true);
  change(borrow.state().fields.at(index));
  borrow.state().changed.insert(index);
}

void push_texts(duk_context* ctx, const std::vector<std::string>& texts) {
  duk_push_array(ctx);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    push_text(ctx, texts[i]);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
}

void push_color(duk_context* ctx, const std::optional<std::vector<std::string>>& color) {
  duk_push_array(ctx);
  if (!color) {
    duk_push_string(ctx, "T");
    duk_put_prop_index(ctx, -2, 0);
    return;
  }
  for (std::size_t i = 0; i < color->size(); ++i) {
    if (i == 0)
      push_text(ctx, (*color)[0]);
    else
      duk_push_number(ctx, parse_decimal_number((*color)[i]).value_or(0.0));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
}

duk_ret_t get_value(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  if (is_box(field)) {
    push_text(ctx, field.values.empty() ? std::string("Off") : field.values.front());
  } else if (field.kind == ScriptFieldKind::List && field.values.size() >= 2) {
    push_texts(ctx, field.values);
  } else {
    const std::string first = field.values.empty() ? std::string() : field.values.front();
    if (const auto number = field_value_number(first))
      duk_push_number(ctx, *number);
    else
      push_text(ctx, first);
  }
  return 1;
}

duk_ret_t set_value(duk_context* ctx) {
  std::vector<std::string> texts = js_value_to_text_list(ctx, 0);
  const std::string name = bound_name(ctx);
  change_record(ctx, name, [&](ScriptField& field) {
    if (is_box(field)) {
      std::erase_if(texts, [](const std::string& t) { return t.empty() || t == "Off"; });
    } else if (field.kind != ScriptFieldKind::List && texts.size() > 1) {
      texts.resize(1);
    }
    field.values = std::move(texts);
  });
  return 0;
}

duk_ret_t get_value_as_string(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  if (is_box(field)) {
    push_text(ctx, field.values.empty() ? std::string("Off") : field.values.front());
    return 1;
  }
  std::string joined;
  for (std::size_t i = 0; i < field.values.size(); ++i) joined += (i ? "," : "") + field.values[i];
  push_text(ctx, joined);
  return 1;
}

duk_ret_t get_default_value(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  push_text(ctx, field.default_values.empty() ? std::string() : field.default_values.front());
  return 1;
}

duk_ret_t get_type(duk_context* ctx) {
  static constexpr const char* kTypes[] = {"text",    "checkbox", "radiobutton", "combobox",
                                           "listbox", "button",   "signature"};
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  const auto kind = static_cast<std::size_t>(field.kind);
  duk_push_string(ctx, kind < std::size(kTypes) ? kTypes[kind] : "text");
  return 1;
}

duk_ret_t get_name(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  push_text(ctx, field.name);
  return 1;
}

duk_ret_t get_readonly(duk_context* ctx) {
  duk_push_boolean(ctx, script_field_of(ctx, bound_name(ctx)).readonly);
  return 1;
}

duk_ret_t set_readonly(duk_context* ctx) {
  const bool flag = boolean_of(ctx, 0);
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.readonly = flag; });
  return 0;
}

duk_ret_t get_required(duk_context* ctx) {
  duk_push_boolean(ctx, script_field_of(ctx, bound_name(ctx)).required);
  return 1;
}

duk_ret_t set_required(duk_context* ctx) {
  const bool flag = boolean_of(ctx, 0);
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.required = flag; });
  return 0;
}

duk_ret_t get_display(duk_context* ctx) {
  duk_push_int(ctx, script_field_of(ctx, bound_name(ctx)).display);
  return 1;
}

duk_ret_t set_display(duk_context* ctx) {
  const double number = number_argument(ctx, 0);
  const std::int64_t whole = saturated_int64(number);
  const std::int32_t display = static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, 0, 3));
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.display = display; });
  return 0;
}

duk_ret_t get_hidden(duk_context* ctx) {
  duk_push_boolean(ctx, script_field_of(ctx, bound_name(ctx)).display == 1);
  return 1;
}

duk_ret_t set_hidden(duk_context* ctx) {
  const bool flag = boolean_of(ctx, 0);
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.display = flag ? 1 : 0; });
  return 0;
}

duk_ret_t get_num_items(duk_context* ctx) {
  duk_push_number(ctx, static_cast<double>(script_field_of(ctx, bound_name(ctx)).items.size()));
  return 1;
}

duk_ret_t get_char_limit(duk_context* ctx) {
  duk_push_number(ctx, static_cast<double>(script_field_of(ctx, bound_name(ctx)).char_limit.value_or(0)));
  return 1;
}

duk_ret_t get_export_values(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  std::vector<std::string> exports;
  for (const ScriptFieldItem& item : field.items) exports.push_back(item.export_text);
  push_texts(ctx, exports);
  return 1;
}

duk_ret_t get_current_value_indices(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < field.items.size(); ++i)
    if (std::find(field.values.begin(), field.values.end(), field.items[i].export_text) != field.values.end())
      indices.push_back(i);
  if (indices.size() == 1) {
    duk_push_number(ctx, static_cast<double>(indices.front()));
    return 1;
  }
  duk_push_array(ctx);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    duk_push_number(ctx, static_cast<double>(indices[i]));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  return 1;
}

duk_ret_t get_text_color(duk_context* ctx) {
  push_color(ctx, script_field_of(ctx, bound_name(ctx)).text_color);
  return 1;
}

duk_ret_t set_text_color(duk_context* ctx) {
  std::vector<std::string> color = js_value_to_text_list(ctx, 0);
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.text_color = std::move(color); });
  return 0;
}

duk_ret_t get_fill_color(duk_context* ctx) {
  push_color(ctx, script_field_of(ctx, bound_name(ctx)).fill_color);
  return 1;
}

duk_ret_t set_fill_color(duk_context* ctx) {
  std::vector<std::string> color = js_value_to_text_list(ctx, 0);
  change_record(ctx, bound_name(ctx), [&](ScriptField& field) { field.fill_color = std::move(color); });
  return 0;
}

duk_ret_t get_item_at(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  const double number = number_argument(ctx, 0);
  const std::uint64_t index = number < 0 ? (field.items.empty() ? 0 : field.items.size() - 1) : index_of_number(number);
  const bool export_text = flag_argument(ctx, 1);
  if (index >= field.items.size()) throw_type_error(ctx, field.name + " has no item " + std::to_string(index));
  const ScriptFieldItem& item = field.items[index];
  push_text(ctx, export_text ? item.export_text : item.display_text);
  return 1;
}

duk_ret_t is_box_checked(duk_context* ctx) {
  const ScriptField field = script_field_of(ctx, bound_name(ctx));
  const std::uint64_t index = index_of_number(number_argument(ctx, 0));
  duk_push_boolean(ctx, index < field.items.size() && !field.values.empty() &&
                            field.values.front() == field.items[index].export_text);
  return 1;
}

duk_ret_t check_this_box(duk_context* ctx) {
  const std::string name = bound_name(ctx);
  const ScriptField field = script_field_of(ctx, name);
  const std::uint64_t index = index_of_number(number_argument(ctx, 0));
  const bool check = flag_argument(ctx, 1);
  if (index >= field.items.size()) throw_type_error(ctx, name + " has no widget " + std::to_string(index));
  const std::string on_state = field.items[index].export_text;
  change_record(ctx, name, [&](ScriptField& record) {
    if (check)
      record.values = {on_state};
    else if (!record.values.empty() && record.values.front() == on_state)
      record.values.clear();
  });
  return 0;
}

duk_ret_t set_focus(duk_context* ctx) {
  std::string name = bound_name(ctx);
  charge_output_or_throw(ctx, name.size());
  const StateBorrow borrow(ctx, true);
  borrow.state().requests.emplace_back(SetFocusRequest{std::move(name)});
  return 0;
}

struct Accessor {
  const char* name;
  duk_c_function getter;
  duk_c_function setter;
};

constexpr Accessor kAccessors[] = {
    {"value", get_value, set_value},
    {"valueAsString", get_value_as_string, nullptr},
    {"defaultValue", get_default_value, nullptr},
    {"type", get_type, nullptr},
    {"name", get_name, nullptr},
    {"readonly", get_readonly, set_readonly},
    {"required", get_required, set_required},
    {"display", get_display, set_display},
    {"hidden", get_hidden, set_hidden},
    {"numItems", get_num_items, nullptr},
    {"charLimit", get_char_limit, nullptr},
    {"exportValues", get_export_values, nullptr},
    {"currentValueIndices", get_current_value_indices, nullptr},
    {"textColor", get_text_color, set_text_color},
    {"fillColor", get_fill_color, set_fill_color},
};

struct Method {
  const char* name;
  duk_c_function function;
  duk_int_t length;
};

constexpr Method kMethods[] = {
    {"getItemAt", get_item_at, 2},
    {"isBoxChecked", is_box_checked, 1},
    {"checkThisBox", check_this_box, 2},
    {"setFocus", set_focus, 0},
};

}  // namespace

std::string bound_name(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kBoundName);
  std::string name = string_at(ctx, -1);
  duk_pop_2(ctx);
  return name;
}

void push_bound_function(duk_context* ctx, duk_c_function function, duk_int_t length, std::string_view name,
                         const char* function_name) {
  duk_push_c_function(ctx, function, DUK_VARARGS);
  duk_push_string(ctx, "length");
  duk_push_int(ctx, length);
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_SET_CONFIGURABLE);
  if (function_name != nullptr) name_function(ctx, -1, function_name);
  push_text(ctx, name);
  duk_put_prop_string(ctx, -2, kBoundName);
}

void make_field_object(duk_context* ctx, std::string_view name) {
  duk_push_object(ctx);
  const duk_idx_t object = duk_get_top_index(ctx);
  for (const Accessor& accessor : kAccessors) {
    duk_push_string(ctx, accessor.name);
    push_bound_function(ctx, accessor.getter, 0, name, nullptr);
    duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE;
    if (accessor.setter != nullptr) {
      push_bound_function(ctx, accessor.setter, 0, name, nullptr);
      flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    duk_def_prop(ctx, object, flags);
  }
  for (const Method& method : kMethods) {
    duk_push_string(ctx, method.name);
    push_bound_function(ctx, method.function, method.length, name, method.name);
    duk_def_prop(ctx, object,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                     DUK_DEFPROP_SET_CONFIGURABLE);
  }
}

}  // namespace quirelet::js::detail
