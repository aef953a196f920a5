// The tolerant object parser over arbitrary bytes: as a run of direct objects, and as one
// indirect object cut out by the recovery scan.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/pdf-reader/parser.hpp"

namespace {

using namespace quirelet::pdf_reader;

// A stream either holds content whose Length tells the truth, or defers it to a position
// inside the input with nothing read yet.
void check_stream(const TolerantObject& object, std::size_t size) {
  const auto stream = object.as_stream();
  if (!stream) return;
  const TolerantStream& s = **stream;
  if (s.data_position) {
    if (*s.data_position > size || !s.content.empty()) __builtin_trap();
    return;
  }
  if (s.content.size() > size) __builtin_trap();
  const auto length = s.dictionary.get("Length");
  if (!length || (*length)->as_integer() != static_cast<std::int64_t>(s.content.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ParseInput input(data, size);

  // Every success consumes a prefix, so the rest is a shorter suffix of what was given.
  ParseInput rest = skip_gap(input);
  while (!rest.empty()) {
    const auto object = parse_direct_object(rest, kObjectNestingBudget);
    if (!object) {
      rest = skip_gap(rest.subspan(1));
      continue;
    }
    const ParseInput after = object->rest;
    if (after.size() >= rest.size() || after.data() + after.size() != data + size) __builtin_trap();
    rest = skip_gap(after);
  }

  const TolerantReader reader(input, TolerantLoadOptions{});
  const auto parsed = parse_object_slice(reader, input);
  if (parsed) {
    check_stream(parsed->second, size);
  } else {
    // Without an expected id the only failure names the slice's start.
    const auto* failure = parsed.error().get_if<errors::IndirectObject>();
    if (failure == nullptr || failure->offset != 0) __builtin_trap();
  }
  return 0;
}
