// FormCalc library throughput: calls per second of the date-picture and financial built-ins as a
// form's calculate scripts make them, through the same table lookup and argument readers.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/js/formcalc.hpp"

namespace {

using namespace quirelet::js;

struct Literal {
  bool is_number;
  double number;
  std::string_view text;
};
Literal num(double n) {
  return {true, n, {}};
}
Literal txt(std::string_view t) {
  return {false, 0, t};
}

std::vector<FormCalcExpr> arguments_of(std::initializer_list<Literal> literals) {
  std::vector<FormCalcExpr> exprs;
  for (const Literal& literal : literals) {
    FormCalcExpr& expr = exprs.emplace_back();
    expr.kind = literal.is_number ? FormCalcExprKind::Number : FormCalcExprKind::String;
    expr.number = literal.number;
    expr.text = std::string(literal.text);
  }
  return exprs;
}

void run_call(benchmark::State& state, std::string_view name, std::initializer_list<Literal> literals) {
  const std::vector<FormCalcExpr> arguments = arguments_of(literals);
  XfaScriptHost host = new_xfa_script_host(quirelet::xfa::ScriptNode{}, "", XfaPageInfo{});
  FormCalcContext context = new_formcalc_context(host, XfaEventTexts{}, 1'000'000, 64, std::nullopt);
  for (auto _ : state) {
    // Every call is counted against the run's steps; a benchmark is many runs, not one.
    context.steps = 0;
    auto result = formcalc_builtins(context, name, arguments);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Date2NumMonthName(benchmark::State& state) {
  run_call(state, "Date2Num", {txt("September 15, 2024"), txt("MMMM D, YYYY")});
}
void BM_Date2NumFallback(benchmark::State& state) {
  // The picture fails, so the compact and ISO readings are tried too.
  run_call(state, "Date2Num", {txt("2024-01-15"), txt("MM/DD/YYYY")});
}
void BM_Num2DateLongPicture(benchmark::State& state) {
  run_call(state, "Num2Date", {num(45305), txt("EEEE, MMMM D, YYYY")});
}
void BM_FormatIsoDate(benchmark::State& state) {
  run_call(state, "Format", {txt("DD/MM/YYYY"), txt("2024-01-15")});
}
void BM_ParseDate(benchmark::State& state) {
  run_call(state, "Parse", {txt("MM/DD/YYYY"), txt("01/15/2024")});
}
void BM_Pmt(benchmark::State& state) {
  run_call(state, "Pmt", {num(30000), num(0.085 / 12), num(60)});
}
void BM_Apr(benchmark::State& state) {
  run_call(state, "Apr", {num(35000), num(269.50), num(360)});
}
void BM_Rate(benchmark::State& state) {
  run_call(state, "Rate", {num(121), num(100), num(2)});
}
void BM_IPmtWholeLoan(benchmark::State& state) {
  run_call(state, "IPmt", {num(35000), num(0.0071), num(269.50), num(1), num(360)});
}
void BM_IPmtCapped(benchmark::State& state) {
  // A payment below the interest walks all 10,000 months.
  run_call(state, "IPmt", {num(1000), num(0.1), num(50), num(1), num(10'000)});
}

BENCHMARK(BM_Date2NumMonthName);
BENCHMARK(BM_Date2NumFallback);
BENCHMARK(BM_Num2DateLongPicture);
BENCHMARK(BM_FormatIsoDate);
BENCHMARK(BM_ParseDate);
BENCHMARK(BM_Pmt);
BENCHMARK(BM_Apr);
BENCHMARK(BM_Rate);
BENCHMARK(BM_IPmtWholeLoan);
BENCHMARK(BM_IPmtCapped);

}  // namespace
