/*
 * Evaluates PDF functions of every kind and the function sets that shadings use.
 * PdfFunction::evaluate picks the evaluator by kind, and a stitching function calls evaluate again
 * on the sub-function it selects. ShadingFunction sits on top, combining one function or one per
 * component, and evaluate_many takes shorter routes for calculator and sampled functions. Failure
 * is reported as an empty optional.
 */
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "function_loaders.hpp"
#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

ColorComponents components_of(std::span<const float> values) {
  ColorComponents components;
  for (float v : values) components.push_back(v);
  return components;
}

std::size_t exponential_outputs(const Exponential& kind) noexcept {
  // Lists of unequal length are cut to the shorter: three c0 values and four c1 values give three
  // outputs.
  return std::min(kind.c0.size(), kind.c1.size());
}

// The function's outputs at `x` into `values`, exponential_outputs of them.
void exponential_values(const PdfFunction& function, const Exponential& kind, float x,
                        std::span<float> values) noexcept {
  if (!function.domain().empty()) x = clamp_to_interval(x, function.domain()[0]);
  // x to the power 1 is x itself, which the library's pow gives too, at many times the cost: a
  // linear tint transform is evaluated for every pixel of a shading in its space.
  const float p = kind.n == 1.0F ? x : std::pow(x, kind.n);
  // With c0 0.2, c1 1, exponent 2 and x 0.5, p is 0.25 and the output is 0.8 * 0.25 + 0.2 = 0.4.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = (kind.c1[i] - kind.c0[i]) * p + kind.c0[i];
  clip_to_range(function.range(), values);
}

std::optional<ColorComponents> evaluate_exponential(const PdfFunction& function, const Exponential& kind,
                                                    std::span<const float> inputs) {
  if (inputs.empty()) return std::nullopt;
  const std::size_t count = exponential_outputs(kind);
  // A colour's few outputs on the stack: this runs per pixel.
  constexpr std::size_t kOnStack = 8;
  std::array<float, kOnStack> few{};
  std::vector<float> many;
  if (count > kOnStack) many.resize(count);
  // The span covers just count values, so unused stack slots never reach the result.
  const std::span<float> values = count > kOnStack ? std::span<float>(many) : std::span<float>(few.data(), count);
  exponential_values(function, kind, inputs[0], values);
  return components_of(values);
}

// How many bounds are at most x, by binary search as though the list ascended (it is not
// checked to), so an input equal to an inner bound belongs to the sub-function on its right.
std::size_t bounds_at_most(std::span<const float> bounds, float x) {
  // For bounds {0, 0.5, 1} and x 0.5 the first probe moves low to 2, the second moves high to 2,
  // and the answer is 2.
  std::size_t low = 0;
  std::size_t high = bounds.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (bounds[mid] <= x)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

std::optional<ColorComponents> evaluate_stitching(const PdfFunction& function, const Stitching& kind,
                                                  std::span<const float> inputs) {
  if (inputs.empty() || function.domain().empty() || kind.bounds.size() < 2) return std::nullopt;
  const float x = clamp_to_interval(inputs[0], function.domain()[0]);
  if (x < kind.bounds.front() || x >= kind.bounds.back()) return std::nullopt;
  const std::size_t at_most = bounds_at_most(kind.bounds, x);
  // The search can still end at either edge when the bounds do not ascend, and a NaN passes both
  // comparisons above but ends at 0. This keeps i and i + 1 inside the list.
  if (at_most == 0 || at_most >= kind.bounds.size()) return std::nullopt;
  const std::size_t i = at_most - 1;
  if (i >= kind.encode.size() || i >= kind.functions.size()) return std::nullopt;
  const Interval enc = kind.encode[i];
  // Maps x from its bounds onto the encode interval, which may run backwards: x 0.75 between 0.5
  // and 1 with encode {1, 0} gives 0.5. In an ascending list the chosen bounds differ, so the
  // divisor is not zero.
  const float t = ((enc[1] - enc[0]) * (x - kind.bounds[i])) / (kind.bounds[i + 1] - kind.bounds[i]) + enc[0];
  ColorComponents sub_input;
  sub_input.push_back(t);
  std::optional<ColorComponents> sub = kind.functions[i]->evaluate(std::move(sub_input));
  if (!sub) return std::nullopt;
  std::vector<float> values(sub->items().begin(), sub->items().end());
  // The sub-function has applied its own range already; this adds the limits of the stitching
  // function.
  clip_to_range(function.range(), values);
  return components_of(values);
}

}  // namespace

void clip_to_range(const std::optional<IntervalList>& range, std::span<float> outputs) noexcept {
  if (!range) return;
  // Outputs beyond the intervals in the range pass through unclipped.
  const std::size_t count = std::min(outputs.size(), range->size());
  for (std::size_t i = 0; i < count; ++i) outputs[i] = clamp_to_interval(outputs[i], (*range)[i]);
}

std::optional<ColorComponents> PdfFunction::evaluate(ColorComponents inputs) const {
  const std::span<const float> values = inputs.items();
  if (const auto* sampled = std::get_if<Sampled>(&kind_)) return evaluate_sampled(*this, *sampled, values);
  if (const auto* exponential = std::get_if<Exponential>(&kind_))
    return evaluate_exponential(*this, *exponential, values);
  if (const auto* stitching = std::get_if<Stitching>(&kind_)) return evaluate_stitching(*this, *stitching, values);
  // A kind not tested above has to be PostScript, or std::get throws.
  return evaluate_calculator(std::get<PostScript>(kind_), values);
}

// Appends the outputs of many one-input evaluations to out, grouped by input: two inputs with
// three outputs add six floats. False means the kind is not exponential and out is untouched, so
// the caller must evaluate another way. The inputs must not lie inside out, as the resize can move
// its storage.
bool PdfFunction::evaluate_each(std::span<const float> inputs, std::vector<float>& out) const {
  const auto* exponential = std::get_if<Exponential>(&kind_);
  if (exponential == nullptr) return false;
  const std::size_t count = exponential_outputs(*exponential);
  const std::size_t first = out.size();
  out.resize(first + count * inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k)
    exponential_values(*this, *exponential, inputs[k], std::span<float>(out).subspan(first + k * count, count));
  return true;
}

std::optional<ColorComponents> ShadingFunction::evaluate(const ColorComponents& inputs) const {
  if (const auto* single = std::get_if<SharedFunction>(&functions)) {
    if (!*single) return std::nullopt;
    return (*single)->evaluate(inputs);
  }
  ColorComponents result;
  // Each function gets the same full inputs and supplies one component, its first output. One
  // null, failed or empty result fails the whole colour.
  for (const SharedFunction& function : std::get<PerComponent>(functions).items()) {
    if (!function) return std::nullopt;
    std::optional<ColorComponents> outputs = function->evaluate(inputs);
    if (!outputs || outputs->empty()) return std::nullopt;
    result.push_back((*outputs)[0]);
  }
  return result;
}

// The inputs lie flat, point after point: with two per point, point 3 starts at index 6. They must
// hold input_count values for every slot of out, since subspan does not check.
void ShadingFunction::evaluate_many(std::span<const float> inputs, std::size_t input_count,
                                    std::span<std::optional<ColorComponents>> out) const {
  if (const auto* single = std::get_if<SharedFunction>(&functions); single != nullptr && *single) {
    const auto* calculator = std::get_if<PostScript>(&(*single)->kind());
    if (calculator != nullptr && calculator->program) {
      calculator->program->evaluate_many(inputs, input_count, out);
      return;
    }
    // A sampled function reads each point's inputs where they lie, without a copy of them.
    if (const auto* sampled = std::get_if<Sampled>(&(*single)->kind())) {
      for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = evaluate_sampled(**single, *sampled, inputs.subspan(k * input_count, input_count));
      return;
    }
  }
  // The remaining kinds, per-component sets and a null single function go point by point through
  // evaluate; the null one leaves every slot empty.
  for (std::size_t k = 0; k < out.size(); ++k) {
    ColorComponents point;
    for (const float v : inputs.subspan(k * input_count, input_count)) point.push_back(v);
    out[k] = evaluate(point);
  }
}

}  // namespace quirelet::pdf_interpret
