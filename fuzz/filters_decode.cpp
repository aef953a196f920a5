// Fuzz target for lib/filters: a filter chain and a limit are derived from the first input
// bytes, the rest is decoded. Invariants: a success never returns more than the limit; a
// LimitExceeded error carries the limit; and (when bit 7 of the first byte is set) the
// payload survives filters_flate_encode followed by a FlateDecode step.
//
// Input layout:
//   byte 0            bits 0-1: steps - 1 (1 to 3 steps; 3 reads as 3), bit 7: round trip
//   3 bytes per step  kind, parameters A, parameters B (see `make_step`)
//   1 byte            limit, one of kLimits
//   the rest          the data to decode
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/filters/filters.hpp"

namespace {

using quirelet::filters::DecodeParams;
using quirelet::filters::FilterError;
using quirelet::filters::FilterKind;
using quirelet::filters::FilterSpec;

constexpr std::uint64_t kLimits[] = {0, 1, 100, 4096, 65536, 1 << 20, 1 << 20, 1 << 20};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

FilterSpec make_step(std::uint8_t kind, std::uint8_t a, std::uint8_t b) {
  static constexpr std::string_view kDecodable[] = {"FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode",
                                                    "RunLengthDecode"};
  static constexpr std::string_view kOthers[] = {"DCT", "JPXDecode", "Crypt", "Foo", "/Fl", "CCF", "", "/LZW"};
  static constexpr std::int64_t kPredictors[] = {1, 1, 2, 10, 12, 15, 3, 0};
  static constexpr std::int64_t kColors[] = {1, 3, 4, 2};
  static constexpr std::int64_t kBits[] = {8, 1, 2, 4, 16, 8, 3, 8};

  FilterSpec spec;
  // 15 of 16 kind values pick a decodable filter; the last picks a name from kOthers.
  spec.kind = (kind & 15) != 15 ? FilterKind::from_name(kDecodable[(kind & 15) % 5])
                                : FilterKind::from_name(kOthers[(kind >> 4) & 7]);
  DecodeParams& p = spec.params;
  p.predictor = kPredictors[a & 7];
  p.colors = kColors[(a >> 3) & 3];
  p.bits_per_component = kBits[(a >> 5) & 7];
  p.columns = b == 255 ? 0 : 1 + (b & 63);
  p.early_change = (b >> 6) & 1;
  if (b == 254) p.colors = 255;
  return spec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::size_t steps = std::min<std::size_t>(3, (control & 3) + 1);
  const std::size_t header = 1 + steps * 3 + 1;
  if (size < header) return 0;

  std::vector<FilterSpec> chain;
  for (std::size_t i = 0; i < steps; ++i) {
    chain.push_back(make_step(data[1 + i * 3], data[2 + i * 3], data[3 + i * 3]));
  }
  const std::uint64_t limit = kLimits[data[header - 1] & 7];
  const std::span<const std::uint8_t> payload(data + header, size - header);

  const auto result = quirelet::filters::filters_decode(chain, payload, limit);
  if (result) {
    check(result->size() <= limit);
  } else {
    check(!result.error().describe().empty());
    if (result.error().kind == FilterError::Kind::LimitExceeded) check(result.error().limit == limit);
  }

  if ((control & 0x80) != 0) {
    const std::vector<std::uint8_t> encoded = quirelet::filters::filters_flate_encode(payload);
    const FilterSpec flate{FilterKind::from_name("FlateDecode"), {}};
    const auto decoded = quirelet::filters::filters_decode(std::span(&flate, 1), encoded, payload.size());
    check(decoded.has_value());
    check(std::equal(decoded->begin(), decoded->end(), payload.begin(), payload.end()));
  }
  return 0;
}
