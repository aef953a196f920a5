#pragma once
// How natives reach the run's host state and turn script values into texts. A native converts
// all of its arguments first, then holds the state only for the one read or change that
// follows, so no script code runs while the state is in use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run_context.hpp"

namespace quirelet::js::detail {

// The run holding the host state and the count of its borrows, or the TypeError "the script host
// is not set up" when the run has none.
[[nodiscard]] RunContext& script_host_state(duk_context* ctx);

// Holds the state for reading or for writing while it lives; a conflicting use, which the rule
// above makes impossible, ends the run as an internal error.
class StateBorrow {
 public:
  StateBorrow(duk_context* ctx, bool write);
  StateBorrow(const StateBorrow&) = delete;
  StateBorrow& operator=(const StateBorrow&) = delete;
  ~StateBorrow();
  [[nodiscard]] ScriptHostState& state() const noexcept { return *state_; }

 private:
  RunContext* run_ = nullptr;
  ScriptHostState* state_ = nullptr;
  bool write_ = false;
};

// Undefined and null give the empty text, anything else the engine's ToString (which may run
// script code and throw).
[[nodiscard]] std::string js_value_to_text(duk_context* ctx, duk_idx_t index);
// An array element by element, undefined and null nothing, anything else one text.
[[nodiscard]] std::vector<std::string> js_value_to_text_list(duk_context* ctx, duk_idx_t index);
// For a plain object the text of its `key` property, otherwise the value's own text.
[[nodiscard]] std::string message_arg_to_text(duk_context* ctx, duk_idx_t index, const char* key);
// ToNumber, then NaN and every number not above 0 give 0, others are cut toward zero and
// saturated to 64 bits.
[[nodiscard]] std::uint64_t index_of_number(double number) noexcept;
[[nodiscard]] std::uint64_t index_argument(duk_context* ctx, duk_idx_t index);
// A number cut toward zero and saturated to the signed 64-bit range; NaN gives 0.
[[nodiscard]] std::int64_t saturated_int64(double number) noexcept;

// Charges what a native is about to hand out to the run's memory budget, with the record's own
// size; past the budget the script gets the engine's out-of-memory error and the run stops.
void charge_output_or_throw(duk_context* ctx, std::size_t text_bytes);

// The position of the record with exactly this full name, or the TypeError "no field named {}".
[[nodiscard]] std::size_t find_field_index(duk_context* ctx, std::string_view name);
// A copy of that record.
[[nodiscard]] ScriptField script_field_of(duk_context* ctx, std::string_view name);

// Defines a native function as a property of the object at `object`, with the attributes given
// by the DUK_DEFPROP_* flags (W, E, C as the caller chooses).
void define_function(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function function, duk_int_t length,
                     duk_uint_t attributes);
// Sets the function's `name` property, which Duktape leaves empty for natives.
void name_function(duk_context* ctx, duk_idx_t function, const char* name);

}  // namespace quirelet::js::detail
