// Direct objects read one after another, and the input as one indirect object with and
// without a shared file buffer; every stream read, also one held inside another object, lies
// within its buffer with its true /Length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/cos/parser.hpp"

namespace {

using quirelet::cos::CosError;
using quirelet::cos::CosErrorKind;
using quirelet::cos::CosKind;
using quirelet::cos::CosObject;

void check_error(const CosError& error, std::size_t size) {
  if (error.kind != CosErrorKind::Syntax || error.offset > size) __builtin_trap();
}

// A stream must lie inside its buffer and its /Length must tell the truth, also the streams
// that damaged files hold inside dictionaries and arrays. A direct object read on its own is
// never a stream itself.
void check_streams(const CosObject& object, bool may_be_stream) {
  switch (object.kind()) {
    case CosKind::Stream: {
      if (!may_be_stream) __builtin_trap();
      const auto& stream = *object.as_stream();
      if (stream.start > stream.end || stream.end > stream.data.size()) __builtin_trap();
      if (stream.dict.get_integer("Length") != static_cast<std::int64_t>(stream.end - stream.start)) __builtin_trap();
      for (const auto& entry : stream.dict.entries()) check_streams(entry.value, true);
      return;
    }
    case CosKind::Array:
      for (const CosObject& element : *object.as_array()) check_streams(element, true);
      return;
    case CosKind::Dictionary:
      for (const auto& entry : object.as_dictionary()->entries()) check_streams(entry.value, true);
      return;
    default: return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::cos;
  const std::span<const std::uint8_t> input(data, size);

  // Resuming after each failure, as a content-stream reader does; every call must move on.
  CosCursor cursor(input);
  while (!cursor.at_end()) {
    const std::size_t before = cursor.position();
    auto object = parse_object(cursor);
    if (!object) check_error(object.error(), size);
    if (object) check_streams(*object, false);
    if (cursor.position() <= before) __builtin_trap();
  }

  // Lengths from the input's own bytes, so wrong, negative and huge /Length values all occur.
  const LengthResolver resolver = [&](std::uint32_t number, std::uint16_t generation) -> std::optional<std::int64_t> {
    if (generation != 0) return std::nullopt;
    return static_cast<std::int64_t>(number) - 1;
  };
  const SharedBytes shared(std::vector<std::uint8_t>(input.begin(), input.end()));
  const auto copied = parse_indirect_object(input, 0, nullptr, resolver);
  const auto pointed = parse_indirect_object(shared.span(), 0, &shared, resolver);
  if (copied.has_value() != pointed.has_value()) __builtin_trap();
  if (!copied) {
    check_error(copied.error(), size);
    if (copied.error() != pointed.error()) __builtin_trap();
    return 0;
  }
  check_streams(copied->object, true);
  check_streams(pointed->object, true);
  if (copied->id != pointed->id || copied->object.kind() != pointed->object.kind()) __builtin_trap();
  if (const auto* stream = pointed->object.as_stream()) {
    const auto* copy = copied->object.as_stream();
    if (!stream->data.same_block(shared)) __builtin_trap();  // file data is pointed at, never copied
    if (!std::ranges::equal(stream->raw(), copy->raw())) __builtin_trap();
  }
  return 0;
}
