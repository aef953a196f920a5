#pragma once
// Recognising the AF calls of field scripts: one call found and its arguments parsed, and the
// formats, ranges and calculations they stand for. Pure functions of the script text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/forms/field_model.hpp"

namespace quirelet::forms {

struct ScriptArg;
using ScriptArgList = std::vector<ScriptArg>;
// One parsed argument: Number, Text, Bool or List, in this order.
struct ScriptArg {
  std::variant<double, std::string, bool, ScriptArgList> value;
  friend bool operator==(const ScriptArg&, const ScriptArg&) = default;
};

// Where `parse_script_args` reads: the text, the position and the list nesting depth.
struct ScriptCursor {
  std::string_view text;
  std::size_t pos = 0;
  unsigned depth = 0;
};

// The arguments of the first call of `name` in the script; none when there is no usable call.
[[nodiscard]] std::optional<ScriptArgList> find_af_call(std::string_view script, std::string_view name);
// An argument list up to `closing`; none when it does not parse.
[[nodiscard]] std::optional<ScriptArgList> parse_script_args(ScriptCursor& cursor, char closing);
[[nodiscard]] std::optional<double> script_arg_number(const ScriptArg& arg);
[[nodiscard]] std::optional<std::string> script_arg_text(const ScriptArg& arg);
// The texts of the arguments that give one, nested lists not entered.
[[nodiscard]] std::vector<std::string> script_arg_texts(const ScriptArgList& args);
// Pieces between `separator`s, trimmed, empty pieces dropped.
[[nodiscard]] std::vector<std::string> split_name_list(std::string_view text, char separator);

[[nodiscard]] std::optional<FieldFormat> af_parse_script(std::string_view script);
[[nodiscard]] std::optional<FieldRange> af_parse_range(std::string_view script);
[[nodiscard]] std::optional<FieldCalculation> af_parse_calculation(std::string_view script);

// The scripts that read back as the given format, range or calculation.
struct FormatScripts {
  std::string format;
  std::string keystroke;
};
[[nodiscard]] std::optional<FormatScripts> format_scripts(const FieldFormat& format);
[[nodiscard]] std::optional<std::string> range_validate_script(const std::optional<FieldRange>& range);
[[nodiscard]] std::optional<std::string> calculation_script(const FieldCalculation& calculation);
// The text as a double-quoted script string literal.
[[nodiscard]] std::string js_string_literal(std::string_view text);

}  // namespace quirelet::forms
