/*
 * Declares one entry per built-in function, all with the same signature: the run's context, then
 * the argument expressions, not yet evaluated. An entry answers with a value or with an error
 * text, and callers pass that error on unchanged. The entries only read arguments, hand plain C++
 * values to the calculation functions of the library and wrap what comes back, so rules about
 * argument order and omitted arguments live with them. The network names have no entry;
 * network_refusal supplies their error text from the name alone.
 */
#pragma once
// The entries of the built-in function table. Each one reads its own arguments through the
// evaluator's readers, only those it needs and in the order it needs them, so an argument that
// is not read is never evaluated.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/js/formcalc.hpp"

namespace quirelet::js::formcalc {

using Arguments = std::span<const FormCalcExpr>;
using Entry = FormCalcResult<FormCalcValue>;

// Arithmetic and aggregates.
Entry call_abs(FormCalcContext& context, Arguments arguments);
Entry call_avg(FormCalcContext& context, Arguments arguments);
Entry call_ceil(FormCalcContext& context, Arguments arguments);
// Counts evaluated items, so unlike its neighbours it does not need them to be numbers.
Entry call_count(FormCalcContext& context, Arguments arguments);
Entry call_floor(FormCalcContext& context, Arguments arguments);
Entry call_max(FormCalcContext& context, Arguments arguments);
Entry call_min(FormCalcContext& context, Arguments arguments);
Entry call_mod(FormCalcContext& context, Arguments arguments);
Entry call_round(FormCalcContext& context, Arguments arguments);
// Gives a number whenever it succeeds, while avg, max and min can also give null.
Entry call_sum(FormCalcContext& context, Arguments arguments);

// Logical.
Entry call_choose(FormCalcContext& context, Arguments arguments);
// Answers 0 for an argument that fails to resolve, but still passes on an error that means the run
// hit a limit.
Entry call_exists(FormCalcContext& context, Arguments arguments);
Entry call_hasvalue(FormCalcContext& context, Arguments arguments);
Entry call_oneof(FormCalcContext& context, Arguments arguments);
Entry call_within(FormCalcContext& context, Arguments arguments);

// Miscellaneous.
Entry call_eval(FormCalcContext& context, Arguments arguments);
Entry call_ref(FormCalcContext& context, Arguments arguments);
Entry call_uuid(FormCalcContext& context, Arguments arguments);
Entry call_unittype(FormCalcContext& context, Arguments arguments);
Entry call_unitvalue(FormCalcContext& context, Arguments arguments);
// The refusal of get, post and put, which name themselves as the script wrote them; none for
// every other name.
[[nodiscard]] std::optional<std::string> network_refusal(std::string_view name_as_written);

// Dates and times.
Entry call_date(FormCalcContext& context, Arguments arguments);
Entry call_date2num(FormCalcContext& context, Arguments arguments);
// Returns the picture text itself and formats no date.
Entry call_datefmt(FormCalcContext& context, Arguments arguments);
// Takes the date text alone; a picture written after it is never read.
Entry call_isodate2num(FormCalcContext& context, Arguments arguments);
Entry call_time2num(FormCalcContext& context, Arguments arguments);
Entry call_num2date(FormCalcContext& context, Arguments arguments);
Entry call_num2time(FormCalcContext& context, Arguments arguments);
Entry call_time(FormCalcContext& context, Arguments arguments);
Entry call_timefmt(FormCalcContext& context, Arguments arguments);

// Financial.
Entry call_apr(FormCalcContext& context, Arguments arguments);
Entry call_cterm(FormCalcContext& context, Arguments arguments);
Entry call_fv(FormCalcContext& context, Arguments arguments);
Entry call_ipmt(FormCalcContext& context, Arguments arguments);
// Takes the rate first and treats everything after it as the series of values.
Entry call_npv(FormCalcContext& context, Arguments arguments);
Entry call_pmt(FormCalcContext& context, Arguments arguments);
// Repeats the same loan walk as call_ipmt, so a script that asks for both pays for the walk twice.
Entry call_ppmt(FormCalcContext& context, Arguments arguments);
Entry call_pv(FormCalcContext& context, Arguments arguments);
Entry call_rate(FormCalcContext& context, Arguments arguments);
Entry call_term(FormCalcContext& context, Arguments arguments);

// Texts.
Entry call_at(FormCalcContext& context, Arguments arguments);
Entry call_concat(FormCalcContext& context, Arguments arguments);
Entry call_decode(FormCalcContext& context, Arguments arguments);
Entry call_encode(FormCalcContext& context, Arguments arguments);
// Takes the picture first and the value second, the same order as call_parse.
Entry call_format(FormCalcContext& context, Arguments arguments);
Entry call_left(FormCalcContext& context, Arguments arguments);
Entry call_len(FormCalcContext& context, Arguments arguments);
Entry call_lower(FormCalcContext& context, Arguments arguments);
Entry call_ltrim(FormCalcContext& context, Arguments arguments);
Entry call_parse(FormCalcContext& context, Arguments arguments);
Entry call_replace(FormCalcContext& context, Arguments arguments);
Entry call_right(FormCalcContext& context, Arguments arguments);
Entry call_rtrim(FormCalcContext& context, Arguments arguments);
Entry call_space(FormCalcContext& context, Arguments arguments);
Entry call_str(FormCalcContext& context, Arguments arguments);
// The text to insert is optional; without it the call only removes.
Entry call_stuff(FormCalcContext& context, Arguments arguments);
Entry call_substr(FormCalcContext& context, Arguments arguments);
Entry call_upper(FormCalcContext& context, Arguments arguments);
Entry call_wordnum(FormCalcContext& context, Arguments arguments);

}  // namespace quirelet::js::formcalc
