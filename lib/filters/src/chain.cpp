// The chain (`filters_decode`): refuse unsupported filters up front, then run
// every step on the output of the one before, each under the same limit.
#include "steps.hpp"

namespace quirelet::filters {
namespace {

using Id = FilterKind::Id;

StepResult run_step(const FilterSpec& spec, std::span<const std::uint8_t> input, std::uint64_t limit) {
  switch (spec.kind.id) {
    case Id::FlateDecode: return decode_flate(input, limit);
    case Id::LZWDecode: return decode_lzw(input, limit, spec.params.early_change);
    case Id::ASCIIHexDecode: return decode_ascii_hex(input, limit);
    case Id::ASCII85Decode: return decode_ascii85(input, limit);
    case Id::RunLengthDecode: return decode_run_length(input, limit);
    default: break;  // refused before any step runs
  }
  return StepResult::stopped({});
}

}  // namespace

std::expected<std::vector<std::uint8_t>, FilterError> filters_decode(std::span<const FilterSpec> chain,
                                                                     std::span<const std::uint8_t> input,
                                                                     std::uint64_t limit) {
  for (const FilterSpec& spec : chain) {
    if (!spec.kind.decodable()) return std::unexpected(FilterError::unsupported(spec.kind.name()));
  }

  std::vector<std::uint8_t> current;
  std::span<const std::uint8_t> step_input = input;
  for (const FilterSpec& spec : chain) {
    StepResult result = run_step(spec, step_input, limit);
    if (result.end == StepEnd::LimitExceeded) return std::unexpected(FilterError::limit_exceeded(limit));
    if (spec.kind.id == Id::FlateDecode || spec.kind.id == Id::LZWDecode) {
      current = filters_predictor(spec.params, std::move(result.output));
    } else {
      current = std::move(result.output);
    }
    step_input = current;
  }
  if (chain.empty()) {
    // Stream decoding never passes an empty chain; treat it as the identity under the limit.
    if (input.size() > limit) return std::unexpected(FilterError::limit_exceeded(limit));
    current.assign(input.begin(), input.end());
  }
  return current;
}

}  // namespace quirelet::filters
