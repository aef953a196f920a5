// Fuzz target for the text-reading built-in functions of FormCalc (dates and times, pictures,
// URL and entity coding, units, case and pieces), called the way a script calls them.
// Invariants: the same call gives the same result twice, no text result passes the library's
// bound, and a date that parse reads comes back as the same day number through Date2Num.
//
// Input layout:
//   byte 0   which function (modulo the list below)
//   then     the first text, up to the first 0x00 byte; the rest the second text
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/js/formcalc.hpp"

namespace {

using namespace quirelet::js;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::array<std::string_view, 20> kFunctions = {
    "date2num", "isodate2num", "num2date", "time2num", "num2time", "parse",  "format", "decode",  "encode", "unitvalue",
    "unittype", "upper",       "lower",    "replace",  "stuff",    "substr", "at",     "wordnum", "str",    "concat"};

// String literals as the parser leaves them.
std::vector<FormCalcExpr> literals(std::initializer_list<std::string_view> texts) {
  std::vector<FormCalcExpr> exprs;
  for (const std::string_view text : texts) {
    FormCalcExpr& expr = exprs.emplace_back();
    expr.kind = FormCalcExprKind::String;
    expr.text = std::string(text);
  }
  return exprs;
}

FormCalcResult<FormCalcValue> call(std::string_view name, const std::vector<FormCalcExpr>& arguments) {
  XfaScriptHost host = new_xfa_script_host(quirelet::xfa::ScriptNode{}, "", XfaPageInfo{});
  FormCalcContext context = new_formcalc_context(host, XfaEventTexts{}, 1'000, 16, std::nullopt);
  return formcalc_builtins(context, name, arguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string_view name = kFunctions[data[0] % kFunctions.size()];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string first(rest.substr(0, split));
  const std::string second(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
  const std::vector<FormCalcExpr> arguments = literals({first, second, second});

  const auto once = call(name, arguments);
  const auto twice = call(name, arguments);
  check(once.has_value() == twice.has_value());
  if (!once) return 0;
  check(*once == *twice);
  if (once->is(FormCalcValueKind::Text)) check(once->text.size() <= kMaxFormCalcStringBytes + 64);

  if (name == "parse" && once->is(FormCalcValueKind::Text) && once->text.size() == 10) {
    // A date picture read a date of a four-digit year; written as ISO text it reads back alike.
    const auto read = call("date2num", literals({second, first}));
    const auto back = call("date2num", literals({once->text}));
    check(read.has_value() && back.has_value());
    check(read->number == back->number);
  }
  return 0;
}
