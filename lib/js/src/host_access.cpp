/*
 * Lets native functions read script values from the Duktape stack as C++ texts and numbers, reach
 * the run's host state, and put functions on script objects. The RunContext found through the
 * context is shared by these steps: a StateBorrow counts itself in its `borrows`, while array
 * reads and output are charged to its limits. Converting a value can run script code, so
 * conversions have to be finished before a StateBorrow is taken. Failures reach the script as
 * errors thrown through the engine.
 */
#include "host_access.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quirelet::js::detail {

RunContext& script_host_state(duk_context* ctx) {
  RunContext& run = run_context_of(ctx);
  if (!run.state) throw_type_error(ctx, "the script host is not set up");
  return run;
}

// `borrows` is -1 while a writer lives and otherwise the number of readers. With two readers it is
// 2: another reader makes it 3, but a writer is refused. A refusal also sets `internal_failure`,
// so the conflict stays on record even if the script catches the TypeError.
StateBorrow::StateBorrow(duk_context* ctx, bool write) : write_(write) {
  RunContext& run = script_host_state(ctx);
  if (run.borrows < 0 || (write && run.borrows > 0)) {
    run.internal_failure = true;
    throw_type_error(ctx, "the script host is in use");
  }
  run_ = &run;
  state_ = &*run.state;
  run.borrows = write ? -1 : run.borrows + 1;
}

StateBorrow::~StateBorrow() {
  if (run_ == nullptr) return;
  run_->borrows = write_ ? 0 : run_->borrows - 1;
}

std::string js_value_to_text(duk_context* ctx, duk_idx_t index) {
  index = duk_normalize_index(ctx, index);
  if (index < 0 || duk_is_null_or_undefined(ctx, index)) return {};
  // duk_to_string replaces the stack slot it converts, so it works on a copy and the caller's
  // value keeps its type.
  duk_dup(ctx, index);
  duk_to_string(ctx, -1);
  std::string text = string_at(ctx, -1);
  duk_pop(ctx);
  return text;
}

// The array [1, null, "a"] gives "1", an empty text and "a", so positions match the array. The
// length is read once, so elements that a conversion appends meanwhile are not visited.
std::vector<std::string> js_value_to_text_list(duk_context* ctx, duk_idx_t index) {
  index = duk_normalize_index(ctx, index);
  if (index < 0 || duk_is_null_or_undefined(ctx, index)) return {};
  if (!duk_is_array(ctx, index)) return {js_value_to_text(ctx, index)};
  duk_get_prop_string(ctx, index, "length");
  const double length = duk_to_number(ctx, -1);
  duk_pop(ctx);
  std::vector<std::string> texts;
  const std::uint64_t count = index_of_number(length);
  for (std::uint64_t i = 0; i < count; ++i) {
    // An array's length can be set to four billion without holding a single element; each
    // element read counts against the run's limits, or the read would outlast them unchecked.
    count_native_step(ctx);
    duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(std::min<std::uint64_t>(i, 0xFFFFFFFEu)));
    texts.push_back(js_value_to_text(ctx, -1));
    duk_pop(ctx);
  }
  return texts;
}

std::string message_arg_to_text(duk_context* ctx, duk_idx_t index, const char* key) {
  index = duk_normalize_index(ctx, index);
  if (index >= 0 && duk_is_object(ctx, index) && !duk_is_array(ctx, index) && !duk_is_callable(ctx, index)) {
    duk_get_prop_string(ctx, index, key);
    std::string text = js_value_to_text(ctx, -1);
    duk_pop(ctx);
    return text;
  }
  return js_value_to_text(ctx, index);
}

std::uint64_t index_of_number(double number) noexcept {
  if (std::isnan(number) || number <= 0) return 0;
  if (number >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(number);
}

std::uint64_t index_argument(duk_context* ctx, duk_idx_t index) {
  // A missing argument reads as undefined, which is NaN.
  if (duk_normalize_index(ctx, index) < 0) return 0;
  duk_dup(ctx, index);
  const double number = duk_to_number(ctx, -1);
  duk_pop(ctx);
  return index_of_number(number);
}

std::int64_t saturated_int64(double number) noexcept {
  if (std::isnan(number)) return 0;
  // The literal has no exact double and rounds up to 2^63, so `>=` catches the first value whose
  // cast would overflow.
  if (number >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (number <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

std::size_t find_field_index(duk_context* ctx, std::string_view name) {
  {
    // The borrow ends with this inner block, before the error below is raised. If names repeat,
    // the first match wins.
    const StateBorrow borrow(ctx, false);
    const auto& fields = borrow.state().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return i;
  }
  throw_type_error(ctx, "no field named " + std::string(name));
}

ScriptField script_field_of(duk_context* ctx, std::string_view name) {
  const std::size_t index = find_field_index(ctx, name);
  const StateBorrow borrow(ctx, false);
  return borrow.state().fields.at(index);
}

void charge_output_or_throw(duk_context* ctx, std::size_t text_bytes) {
  if (charge_output(run_context_of(ctx), text_bytes + sizeof(ScriptRequest))) return;
  // The text the engine gives its own allocation failures, so that the run reports the limit.
  duk_push_error_object(ctx, DUK_ERR_RANGE_ERROR, "alloc failed");
  duk_throw(ctx);
  throw std::logic_error("duk_throw returned");  // unreachable: duk_throw never returns
}

void define_function(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function function, duk_int_t length,
                     duk_uint_t attributes) {
  // The index is made absolute first, because the pushes below would change what a negative index
  // refers to. The name stays under the function as the key that the last duk_def_prop consumes
  // with it.
  object = duk_normalize_index(ctx, object);
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, function, DUK_VARARGS);
  duk_push_string(ctx, "length");
  duk_push_int(ctx, length);
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_SET_CONFIGURABLE);
  name_function(ctx, -1, name);
  duk_def_prop(ctx, object,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                   DUK_DEFPROP_HAVE_CONFIGURABLE | attributes);
}

void name_function(duk_context* ctx, duk_idx_t function, const char* name) {
  function = duk_normalize_index(ctx, function);
  duk_push_string(ctx, "name");
  duk_push_string(ctx, name);
  duk_def_prop(ctx, function, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_SET_CONFIGURABLE);
}

}  // namespace quirelet::js::detail
