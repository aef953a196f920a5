// Calculator function throughput: evaluations per second of programs shaped like the colour
// blends that drawing packages emit for function-based shadings, which a renderer evaluates once
// per device pixel of the shaded area.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "quirelet/pdf-interpret/calculator_function.hpp"

namespace {

using quirelet::pdf_interpret::NumberPairList;
using quirelet::pdf_interpret::PostScriptFunction;

// Two inputs to three outputs through stack shuffles (copy, roll, exch) and arithmetic, the mix
// that dominates such programs.
constexpr std::string_view kBlend =
    "{ 25 sub 50 div exch 25 sub 50 div 2 copy neg 1 add exch neg 1 add 3 1 roll 2 copy exch 5 2 roll "
    "6 copy 6 copy 0.7 mul exch 0.4 mul add mul 4 1 roll 0.1 mul exch 0.4 mul add mul add 13 1 roll "
    "0.16 mul exch 0.4 mul add mul 4 1 roll 0.51 mul exch 0.4 mul add mul add 7 1 roll 0.78 mul exch "
    "0.87 mul add mul 4 1 roll 0.51 mul exch 0.87 mul add mul add }";

// A branchy program: the comparison and conditional operators.
constexpr std::string_view kBranches =
    "{ 2 copy gt { exch } if dup 0.5 lt { 2 mul } { 1 exch sub 2 mul } ifelse exch pop dup dup }";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void run_program(benchmark::State& state, std::string_view text) {
  NumberPairList domain;
  domain.push_back({0, 100});
  domain.push_back({0, 100});
  const auto function = PostScriptFunction::from_text(bytes_of(text), std::move(domain), std::nullopt);
  if (!function) {
    state.SkipWithError("the program did not parse");
    return;
  }
  std::array<float, 2> inputs{0, 0};
  for (auto _ : state) {
    inputs[0] = inputs[0] >= 99 ? 0 : inputs[0] + 0.37F;
    inputs[1] = inputs[1] >= 99 ? 0 : inputs[1] + 0.11F;
    auto outputs = function->evaluate(inputs);
    benchmark::DoNotOptimize(outputs);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CalculatorBlend(benchmark::State& state) {
  run_program(state, kBlend);
}
void BM_CalculatorBranches(benchmark::State& state) {
  run_program(state, kBranches);
}

BENCHMARK(BM_CalculatorBlend);
BENCHMARK(BM_CalculatorBranches);

}  // namespace
