#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "function_loaders.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr std::uint64_t kMaxGridPoints = 0x200000;
constexpr std::uint64_t kMaxSamples = 0x800000;

bool allowed_bits_per_sample(std::uint8_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The values packed most significant bit first at `bits` each, up to `count` of them; stops at
// the first value whose bits are not all inside the data.
std::vector<std::uint32_t> unpack_samples(std::span<const std::uint8_t> data, std::uint8_t bits, std::uint64_t count) {
  const std::uint64_t available = (static_cast<std::uint64_t>(data.size()) * 8) / bits;
  const std::uint64_t total = std::min(count, available);
  std::vector<std::uint32_t> samples;
  samples.reserve(static_cast<std::size_t>(total));
  std::uint64_t bit = 0;
  for (std::uint64_t k = 0; k < total; ++k) {
    std::uint64_t value = 0;
    if (bits % 8 == 0) {
      for (std::uint64_t i = 0; i < bits / 8u; ++i) value = (value << 8) | data[static_cast<std::size_t>(bit / 8 + i)];
    } else {
      const std::uint8_t byte = data[static_cast<std::size_t>(bit / 8)];
      const unsigned shift = 8u - bits - static_cast<unsigned>(bit % 8);
      value = (byte >> shift) & ((1u << bits) - 1u);
    }
    samples.push_back(static_cast<std::uint32_t>(value));
    bit += bits;
  }
  return samples;
}

// Saturating float to unsigned 32-bit: negative and NaN give 0.
std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0F)) return 0;
  if (value >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// Working storage of one evaluation: inline for the usual few inputs and outputs, so evaluating
// per pixel of a shading allocates nothing; on the heap beyond that. The inline values are left
// unset: every one is written before it is read, and clearing them cost as much as the rest of
// a smooth function's evaluation.
template <typename T, std::size_t N>
class Scratch {
 public:
  explicit Scratch(std::size_t size) : size_(size) {
    if (size > N) heap_.resize(size);
  }
  [[nodiscard]] std::span<T> all() noexcept {
    return size_ > N ? std::span<T>(heap_) : std::span<T>(inline_.data(), size_);
  }

 private:
  std::array<T, N> inline_;
  std::vector<T> heap_;
  std::size_t size_;
};

struct SampleInterpolation {
  const SampleTable& table;
  std::span<const float> e;
  std::span<const std::uint32_t> lo;
  std::span<const std::uint32_t> hi;
  std::span<std::uint32_t> point;
  // One run of n floats per dimension, for the upper neighbour's result at that dimension.
  std::span<float> upper;
  std::size_t outputs;

  // interpolate_samples(0, out) for a function of two inputs with the recursion written out, the same
  // operations in the same order: a function-based shading evaluates one at a great many
  // points.
  bool interpolate_two_inputs(std::span<float> out) {
    const std::span<float> first_upper = upper.first(outputs);
    const std::span<float> second_upper = upper.subspan(outputs, outputs);
    // The samples at first index x, interpolated along the second input.
    const auto along_second = [&](std::uint32_t x, std::span<float> into) {
      point[0] = x;
      point[1] = lo[1];
      if (!sample(into)) return false;
      if (lo[1] == hi[1]) return true;
      point[1] = hi[1];
      if (!sample(second_upper)) return false;
      mix(1, second_upper, into);
      return true;
    };
    if (lo[0] == hi[0]) return along_second(lo[0], out);
    if (!along_second(lo[0], out) || !along_second(hi[0], first_upper)) return false;
    mix(0, first_upper, out);
    return true;
  }

  // Writes the samples at `point`, the dimensions from `d` on interpolated, into `out`.
  // Dimensions whose two grid indices agree are stepped over without branching, so the
  // recursion only follows the inputs that fall between grid points.
  bool interpolate_samples(std::size_t d, std::span<float> out) {
    const std::size_t m = point.size();
    while (d < m && lo[d] == hi[d]) {
      point[d] = lo[d];
      ++d;
    }
    if (d == m) return sample(out);
    const std::span<float> r1 = upper.subspan(d * outputs, outputs);
    point[d] = lo[d];
    if (!interpolate_samples(d + 1, out)) return false;
    point[d] = hi[d];
    if (!interpolate_samples(d + 1, r1)) return false;
    mix(d, r1, out);
    return true;
  }

  // The samples stored at `point`.
  bool sample(std::span<float> out) const {
    const std::optional<std::span<const std::uint32_t>> samples = table.get(point);
    if (!samples || samples->size() < outputs) return false;
    for (std::size_t j = 0; j < outputs; ++j) out[j] = static_cast<float>((*samples)[j]);
    return true;
  }

  // `out` (at lo[d]) moved toward `r1` (at hi[d]) by e[d]'s place between them. hi is lo + 1
  // here (grid indices stay below 2^24, whole in single precision), so the distance between
  // them divides by exactly 1 and is left out.
  void mix(std::size_t d, std::span<const float> r1, std::span<float> out) const {
    const auto low = static_cast<float>(lo[d]);
    for (std::size_t j = 0; j < outputs; ++j) out[j] = (r1[j] - out[j]) * (e[d] - low) + out[j];
  }
};

}  // namespace

SampleTable build_sample_table(std::vector<std::uint32_t> sizes, std::size_t outputs,
                               std::vector<std::uint32_t> samples) {
  SampleTable table;
  table.sizes_ = std::move(sizes);
  table.outputs_ = outputs;
  table.samples_ = std::move(samples);
  if (outputs == 0)
    table.samples_.clear();
  else
    table.samples_.resize(table.samples_.size() - table.samples_.size() % outputs);
  return table;
}

std::optional<PdfFunction> load_sampled_function(const pdf_syntax::SyntaxStream& stream) {
  const SyntaxDict& dict = stream.dict;
  const std::optional<std::uint8_t> bits = dict.get_u8("BitsPerSample");
  if (!bits || !allowed_bits_per_sample(*bits)) return std::nullopt;
  std::optional<IntervalList> domain = get_f32_vec(dict, "Domain");
  if (!domain) return std::nullopt;
  std::optional<IntervalList> range = get_f32_vec(dict, "Range");
  if (!range || range->empty()) return std::nullopt;
  const std::size_t outputs = range->size();

  std::optional<SyntaxArray> size_array = dict.get_array("Size");
  if (!size_array) return std::nullopt;
  Sampled kind;
  kind.bits_per_sample = *bits;
  std::vector<std::uint32_t> sizes;
  SyntaxArrayIter size_iter = size_array->iter();
  while (std::optional<std::uint32_t> s = size_iter.next_u32()) {
    kind.size.push_back(*s);
    sizes.push_back(*s);
  }

  if (std::optional<IntervalList> encode = get_f32_vec(dict, "Encode")) {
    kind.encode = std::move(*encode);
  } else {
    for (std::uint32_t s : sizes) kind.encode.push_back({0.0F, s == 0 ? 0.0F : static_cast<float>(s - 1)});
  }

  // Checked before anything is decoded or allocated for the grid.
  std::uint64_t points = 1;
  for (std::uint32_t s : sizes) {
    if (s != 0 && points > std::numeric_limits<std::uint64_t>::max() / s) return std::nullopt;
    points *= s;
    if (points > kMaxGridPoints) return std::nullopt;
  }
  const std::uint64_t total = points * outputs;
  if (total > kMaxSamples) return std::nullopt;

  kind.decode = get_f32_vec(dict, "Decode").value_or(*range);

  std::expected<pdf_syntax::StreamBytes, pdf_syntax::FilterError> data = stream.decoded_bytes();
  if (!data) return std::nullopt;
  kind.table = build_sample_table(std::move(sizes), outputs, unpack_samples(data->bytes(), *bits, total));
  return PdfFunction(std::move(*domain), std::move(range), std::move(kind));
}

std::optional<ColorComponents> evaluate_sampled(const PdfFunction& function, const Sampled& kind,
                                                std::span<const float> inputs) {
  const std::size_t m = kind.size.size();
  if (m == 0 || inputs.size() != m) return std::nullopt;
  const IntervalList& domain = function.domain();
  const std::size_t outputs = function.range() ? function.range()->size() : 0;
  // Floats: e (m), the result (n), the upper neighbours (m runs of n). Indices: lo, hi, point.
  Scratch<float, 64> floats(m + outputs + m * outputs);
  Scratch<std::uint32_t, 24> indices(3 * m);
  const std::span<float> e = floats.all().first(m);
  const std::span<float> samples = floats.all().subspan(m, outputs);
  const std::span<std::uint32_t> lo = indices.all().first(m);
  const std::span<std::uint32_t> hi = indices.all().subspan(m, m);
  const std::span<std::uint32_t> point = indices.all().subspan(2 * m, m);

  std::copy(inputs.begin(), inputs.end(), e.begin());
  for (std::size_t i = 0; i < std::min(m, domain.size()); ++i) e[i] = clamp_to_interval(e[i], domain[i]);
  const std::size_t encoded = std::min({m, domain.size(), kind.encode.size()});
  for (std::size_t i = 0; i < encoded; ++i) {
    const Interval d = domain[i];
    const Interval enc = kind.encode[i];
    const float mapped = ((enc[1] - enc[0]) * (e[i] - d[0])) / (d[1] - d[0]) + enc[0];
    // std::fmin(last, std::fmax(mapped, 0)) as selects: a NaN goes to 0, and the last index is
    // never NaN. (A zero's sign does not matter: it makes both grid indices 0.)
    const float last = static_cast<float>(kind.size[i]) + -1.0F;
    const float above_zero = mapped > 0.0F ? mapped : 0.0F;
    e[i] = last < above_zero ? last : above_zero;
  }
  for (std::size_t i = 0; i < m; ++i) {
    // Truncation is the floor of a value from 0 up to 2^23, and the ceiling is one more for a
    // value with a fraction: the library's floor and ceiling cost more than the interpolation
    // on processors without rounding instructions.
    if (e[i] >= 0.0F && e[i] < 8388608.0F) {
      lo[i] = static_cast<std::uint32_t>(e[i]);
      hi[i] = lo[i] + (static_cast<float>(lo[i]) < e[i] ? 1U : 0U);
    } else {
      lo[i] = saturate_u32(std::floor(e[i]));
      hi[i] = saturate_u32(std::ceil(e[i]));
    }
  }
  SampleInterpolation interpolation{kind.table, e, lo, hi, point, floats.all().subspan(m + outputs), outputs};
  if (!(m == 2 ? interpolation.interpolate_two_inputs(samples) : interpolation.interpolate_samples(0, samples)))
    return std::nullopt;

  // 2^bits - 1 in single precision (4294967296 for 32 bits).
  const auto max_sample = static_cast<float>((std::uint64_t{1} << kind.bits_per_sample) - 1);
  const std::size_t count = std::min(outputs, kind.decode.size());
  const std::span<float> values = samples.first(count);
  for (std::size_t j = 0; j < count; ++j) {
    const Interval dec = kind.decode[j];
    values[j] = ((dec[1] - dec[0]) * values[j]) / max_sample + dec[0];
  }
  clip_to_range(function.range(), values);
  ColorComponents result;
  for (float v : values) result.push_back(v);
  return result;
}

}  // namespace quirelet::pdf_interpret
