#pragma once
// PDF functions of the four kinds (sampled, exponential, stitching, PostScript calculator): each
// loaded once from its dictionary or stream into an immutable value shared by atomic reference
// count, then evaluated in single precision as often as needed. Loading and evaluation are
// silent: anything they cannot handle gives no function or no result, never an error message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/small_vector.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxObject;

// (min, max); Domain, Range, Encode and Decode are lists of them.
using Interval = NumberPair;
using IntervalList = NumberPairList;

// The calculator kind's own record (its Domain, Range and parsed program), defined with the
// calculator.
struct PostScriptFunction;

class PdfFunction;
// Null means "no function" wherever one of these is returned.
using SharedFunction = std::shared_ptr<const PdfFunction>;

// One grid point of a sampled function: an index per input, in input order.
using GridPoint = SmallVector<std::uint32_t, 4>;

// The key of `point` in a sample table over a grid of `sizes`: its place in the order the stream
// stores the grid points (first input fastest, index = i0 + s0 * (i1 + s1 * (i2 + ...))), or
// none when the point lies outside the grid. Loading bounds the grid to 2^21 points, so the
// key never overflows. Inline: a shading evaluates a sampled function at a great many points.
[[nodiscard]] inline std::optional<std::uint64_t> sample_table_key(std::span<const std::uint32_t> sizes,
                                                                   std::span<const std::uint32_t> point) noexcept {
  if (point.size() != sizes.size()) return std::nullopt;
  std::uint64_t key = 0;
  for (std::size_t d = point.size(); d-- > 0;) {
    if (point[d] >= sizes[d]) return std::nullopt;
    key = key * sizes[d] + point[d];
  }
  return key;
}

class SampleTable;
// The unpacked samples grouped into consecutive runs of `outputs`, run i stored for the i-th grid
// point with the first input's index varying fastest; a trailing incomplete run is dropped.
[[nodiscard]] SampleTable build_sample_table(std::vector<std::uint32_t> sizes, std::size_t outputs,
                                             std::vector<std::uint32_t> samples);

// The samples of a sampled function, grid point by grid point. The grid is dense, so the table
// holds the runs in key order (`sample_table_key`); a stream that ends early simply leaves the
// later points without an entry.
class SampleTable {
 public:
  SampleTable() = default;

  // The n samples stored for `point`, or none when the point lies outside the grid or the
  // stream ended before it. Inline: a sampled function reads several grid points per
  // evaluation.
  [[nodiscard]] std::optional<std::span<const std::uint32_t>> get(std::span<const std::uint32_t> point) const noexcept {
    const std::optional<std::uint64_t> key = sample_table_key(sizes_, point);
    if (!key || *key >= entry_count()) return std::nullopt;
    return std::span<const std::uint32_t>(samples_).subspan(static_cast<std::size_t>(*key) * outputs_, outputs_);
  }
  // Grid points that have an entry.
  [[nodiscard]] std::size_t entry_count() const noexcept { return outputs_ == 0 ? 0 : samples_.size() / outputs_; }

 private:
  friend SampleTable build_sample_table(std::vector<std::uint32_t> sizes, std::size_t outputs,
                                        std::vector<std::uint32_t> samples);
  std::vector<std::uint32_t> sizes_;
  std::size_t outputs_ = 0;
  std::vector<std::uint32_t> samples_;
};

struct Sampled {
  std::uint8_t bits_per_sample = 8;  // 1, 2, 4, 8, 16, 24 or 32
  SmallVector<std::uint32_t, 4> size;
  IntervalList encode;
  IntervalList decode;
  SampleTable table;
};

struct Exponential {
  ColorComponents c0;
  ColorComponents c1;
  float n = 1.0F;
};

struct Stitching {
  std::vector<SharedFunction> functions;
  // d0 - 0.0001, the Bounds, d1 + 0.0001 (not checked to ascend).
  std::vector<float> bounds;
  IntervalList encode;
};

struct PostScript {
  std::shared_ptr<const PostScriptFunction> program;
};

// The state one top-level load shares with every nested load it makes: the dictionaries on the
// current loading path (by the address and length of their source bytes) and what is left of
// the budget of loads.
struct FunctionLoadGuard {
  static constexpr std::uint32_t kBudget = 10000;
  std::vector<std::pair<const std::uint8_t*, std::size_t>> visiting;
  std::uint32_t budget = kBudget;
};

class PdfFunction {
 public:
  // In FunctionType order 0, 2, 3, 4.
  using Kind = std::variant<Sampled, Exponential, Stitching, PostScript>;

  // Loads beyond this depth give no function.
  static constexpr std::uint32_t kMaxDepth = 64;

  PdfFunction(IntervalList domain, std::optional<IntervalList> range, Kind kind)
      : domain_(std::move(domain)), range_(std::move(range)), kind_(std::move(kind)) {}

  // A top-level load: a fresh guard and depth 0. Null when the object is no usable function.
  [[nodiscard]] static SharedFunction from_object(const SyntaxObject& object);
  // A load inside a load in progress (the sub-functions of a stitching function).
  [[nodiscard]] static SharedFunction load(const SyntaxObject& object, FunctionLoadGuard& guard, std::uint32_t depth);

  // The outputs for `inputs`, or none when the function cannot evaluate them. Never throws,
  // never traps: infinities and NaN flow through as IEEE single precision gives them.
  [[nodiscard]] std::optional<ColorComponents> evaluate(ColorComponents inputs) const;
  // For a function of one input: the outputs of each of `inputs` appended to `out`, value for
  // value what evaluate gives each, without its per-call costs. False, with nothing appended,
  // for the kinds that have no such run (only the exponential kind has one).
  [[nodiscard]] bool evaluate_each(std::span<const float> inputs, std::vector<float>& out) const;

  [[nodiscard]] const IntervalList& domain() const noexcept { return domain_; }
  // Always present for a sampled function.
  [[nodiscard]] const std::optional<IntervalList>& range() const noexcept { return range_; }
  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }

 private:
  IntervalList domain_;
  std::optional<IntervalList> range_;
  Kind kind_;
};

// The Function entry of a shading: one function giving every colour component, or one function
// per component.
struct ShadingFunction {
  using PerComponent = SmallVector<SharedFunction, 4>;
  std::variant<SharedFunction, PerComponent> functions;

  // Single: that function's outputs. PerComponent: the first output of each function, every
  // function evaluated on its own copy of the inputs; any failure or empty output gives none.
  [[nodiscard]] std::optional<ColorComponents> evaluate(const ColorComponents& inputs) const;
  // evaluate() at out.size() points, `inputs` holding input_count values for each point after
  // the other; a single calculator function runs many points in one pass.
  void evaluate_many(std::span<const float> inputs, std::size_t input_count,
                     std::span<std::optional<ColorComponents>> out) const;
};

// Keeps output i inside Range interval i as max(min(v, hi), lo), where a NaN operand loses to
// the other one (so NaN becomes hi, and lo wins when lo > hi). Outputs beyond the intervals,
// and every output without a Range, stay as they are.
void clip_to_range(const std::optional<IntervalList>& range, std::span<float> outputs) noexcept;

// The same clamp for one value: min(v, hi), then max(that, lo), each taking the other operand
// when one is NaN, as std::fmin and std::fmax do; written out because those are library calls
// here, made twice for every input and output of every evaluation. Equal values (a zero of
// either sign against a zero bound) keep the bound in the min and the value in the max, as the
// library calls answered in optimised code.
[[nodiscard]] inline float clamp_to_interval(float value, Interval interval) noexcept {
  const float hi = interval[1], lo = interval[0];
  const float below = value < hi || hi != hi ? value : hi;  // hi != hi: a NaN bound
  return below >= lo || lo != lo ? below : lo;
}

}  // namespace quirelet::pdf_interpret
