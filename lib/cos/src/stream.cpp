#include <algorithm>

#include "quirelet/cos/object.hpp"
#include "quirelet/filters/filters.hpp"

namespace quirelet::cos {
namespace {

constexpr std::uint64_t kMaxDecodeLimit = 1ULL << 30;

using filters::DecodeParams;
using filters::FilterKind;
using filters::FilterSpec;

std::vector<std::string_view> filter_names(const CosDictionary& dict) {
  std::vector<std::string_view> names;
  const CosObject* filter = dict.get("Filter");
  if (filter == nullptr) return names;
  if (auto name = filter->name()) {
    names.push_back(*name);
  } else if (const auto* array = filter->as_array()) {
    for (const CosObject& element : *array) {
      if (auto element_name = element.name()) names.push_back(*element_name);
    }
  }
  return names;
}

// One slot per /DecodeParms element; an empty slot gets the default parameters.
std::vector<const CosDictionary*> parameter_slots(const CosDictionary& dict) {
  std::vector<const CosDictionary*> slots;
  const CosObject* parms = dict.get("DecodeParms");
  if (parms == nullptr) return slots;
  if (const auto* single = parms->as_dictionary()) {
    slots.push_back(single);
  } else if (const auto* array = parms->as_array()) {
    for (const CosObject& element : *array) slots.push_back(element.dictionary_of());
  }
  return slots;
}

DecodeParams read_params(const CosDictionary* parms) {
  DecodeParams params;
  if (parms == nullptr) return params;
  params.predictor = parms->get_integer("Predictor").value_or(params.predictor);
  params.colors = parms->get_integer("Colors").value_or(params.colors);
  params.bits_per_component = parms->get_integer("BitsPerComponent").value_or(params.bits_per_component);
  params.columns = parms->get_integer("Columns").value_or(params.columns);
  params.early_change = parms->get_integer("EarlyChange").value_or(params.early_change);
  return params;
}

}  // namespace

CosStream CosStream::make(CosDictionary dict, Bytes bytes) {
  const std::uint64_t length = bytes.size();
  return CosStream{std::move(dict), SharedBytes(std::move(bytes)), 0, length};
}

CosStream CosStream::new_flate(CosDictionary dict, std::span<const std::uint8_t> bytes) {
  dict.set("Filter", CosObject::new_name("FlateDecode"));
  dict.remove("DecodeParms");
  return make(std::move(dict), filters::filters_flate_encode(bytes));
}

std::vector<FilterSpec> CosStream::filter_specs(const CosDictionary& dict) {
  const auto names = filter_names(dict);
  const auto slots = parameter_slots(dict);
  std::vector<FilterSpec> chain;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A Crypt step is the security handler's business; it still uses up its parameter slot.
    if (names[i] == "Crypt") continue;
    chain.push_back(FilterSpec{FilterKind::from_name(names[i]), read_params(i < slots.size() ? slots[i] : nullptr)});
  }
  return chain;
}

std::expected<Bytes, CosError> CosStream::decode(std::uint64_t limit) const {
  const std::uint64_t effective = std::min(limit, kMaxDecodeLimit);
  const auto input = raw();
  const auto chain = filter_specs(dict);
  if (chain.empty()) {
    if (input.size() > effective) {
      return std::unexpected(CosError::stream_decode(filters::FilterError::limit_exceeded(effective).describe()));
    }
    return Bytes(input.begin(), input.end());
  }
  auto decoded = filters::filters_decode(chain, input, effective);
  if (!decoded) return std::unexpected(CosError::stream_decode(decoded.error().describe()));
  return std::move(*decoded);
}

bool shared_bytes_range_eq(const SharedBytes& a, std::uint64_t a_start, std::uint64_t a_end, const SharedBytes& b,
                           std::uint64_t b_start, std::uint64_t b_end) {
  if (a.same_block(b) && a_start == b_start && a_end == b_end) return true;
  return std::ranges::equal(a.range(a_start, a_end), b.range(b_start, b_end));
}

bool operator==(const CosStream& a, const CosStream& b) {
  return a.dict == b.dict && shared_bytes_range_eq(a.data, a.start, a.end, b.data, b.start, b.end);
}

}  // namespace quirelet::cos
