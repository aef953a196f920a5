// Fuzz target for PostScript calculator functions: program text parsed and run on inputs.
// Invariants: a run never leaves more than the stack's 64 values, outputs with a Range pair lie
// inside it, evaluating the same inputs twice gives the same outputs, and a row of points run
// side by side gives each point what a run of that point alone gives.
//
// Input layout:
//   byte 0   bits 0-3: number of inputs (0..15), bit 4: with a Range of [0 1] pairs
//   then one byte per input (its value is byte / 64 - 1, so -1..3)
//   the rest the program text
#include "quirelet/pdf-interpret/calculator_function.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace quirelet::pdf_interpret;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool same(const FunctionOutputs& a, const FunctionOutputs& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool both_nan = std::isnan(a[i]) && std::isnan(b[i]);
    if (!both_nan && a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t input_count = data[0] & 15;
  const bool with_range = (data[0] & 16) != 0;
  if (size < 1 + input_count) return 0;
  std::vector<float> inputs;
  NumberPairList domain;
  NumberPairList range;
  for (std::size_t i = 0; i < input_count; ++i) {
    inputs.push_back(static_cast<float>(data[1 + i]) / 64.0F - 1.0F);
    domain.push_back({0, 1});
  }
  for (int i = 0; i < 8; ++i) range.push_back({0, 1});
  const std::span<const std::uint8_t> text(data + 1 + input_count, size - 1 - input_count);
  const std::optional<PostScriptFunction> function =
      PostScriptFunction::from_text(text, domain, with_range ? std::optional(range) : std::nullopt);
  if (!function) return 0;
  // A row of points spread from the inputs, long enough for two groups of lanes and part of a third.
  constexpr std::size_t kRow = 2 * kCalculatorLanes + 3;
  std::vector<float> row;
  for (std::size_t k = 0; k < kRow; ++k)
    for (std::size_t i = 0; i < input_count; ++i)
      row.push_back(static_cast<float>((data[1 + i] + 13 * k) % 256) / 255.0F);
  std::vector<std::optional<FunctionOutputs>> many(kRow);
  function->evaluate_many(row, input_count, many);
  for (std::size_t k = 0; k < kRow; ++k) {
    const std::optional<FunctionOutputs> one =
        function->evaluate(std::span<const float>(row).subspan(k * input_count, input_count));
    check(one.has_value() == many[k].has_value());
    if (one) check(same(*one, *many[k]));
  }
  const std::optional<FunctionOutputs> first = function->evaluate(inputs);
  const std::optional<FunctionOutputs> second = function->evaluate(inputs);
  check(first.has_value() == second.has_value());
  if (!first) return 0;
  check(first->size() <= kCalculatorStackSize);
  check(same(*first, *second));
  if (with_range) {
    for (std::size_t i = 0; i < first->size() && i < range.size(); ++i) check((*first)[i] >= 0 && (*first)[i] <= 1);
  }
  return 0;
}
