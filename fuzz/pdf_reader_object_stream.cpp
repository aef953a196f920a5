// One object stream as the tolerant reader meets it: the first bytes choose N, First and
// whether the data is Flate-compressed; the rest is the stream data.
#include <cstddef>
#include <cstdint>

#include "quirelet/pdf-reader/object_streams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::pdf_reader;
  if (size < 3) return 0;
  TolerantDictionary dictionary;
  dictionary.set("Type", TolerantObject::name("ObjStm"));
  dictionary.set("N", TolerantObject::integer(data[0]));
  dictionary.set("First", TolerantObject::integer(data[1]));
  if (data[2] & 1) dictionary.set("Filter", TolerantObject::name("FlateDecode"));
  const TolerantStream stream = TolerantStream::create(std::move(dictionary), Bytes(data + 3, data + size));
  const auto members = parse_object_stream(stream, std::size_t{1} << 24);
  if (members) {
    // The header's tokens decide, and a pair takes at least three of the First header bytes.
    if (members->size() > std::size_t{data[1]} / 3 + 1) __builtin_trap();
    for (const auto& [id, object] : *members) {
      if (id.generation != 0) __builtin_trap();
    }
  }
  return 0;
}
