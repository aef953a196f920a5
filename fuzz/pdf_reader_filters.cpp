// Fuzz target for the tolerant reader's stream filters: the first bytes choose a Filter
// chain, DecodeParms and a decode limit; the rest is the stream content. Invariants: a
// success never returns more than the limit, and a MemoryLimitExceeded error carries it.
//
// Input layout:
//   byte 0       bits 0-1: filters - 1 (1 to 4), bits 2-4: limit (kLimits), bit 5: parameters
//   1 per filter index into kNames
//   2 bytes      Predictor / Colors+BitsPerComponent, Columns+EarlyChange (only with bit 5)
//   the rest     the stream content
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/pdf-reader/stream_filters.hpp"

namespace {

using namespace quirelet::pdf_reader;

constexpr std::size_t kLimits[] = {0, 1, 64, 4096, 4096, 65536, 4096, 100};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

TolerantDictionary decode_parms(std::uint8_t a, std::uint8_t b) {
  static constexpr std::int64_t kPredictors[] = {1, 2, 10, 11, 12, 13, 15, 2};
  static constexpr std::int64_t kColors[] = {1, 3, 4, 0};
  static constexpr std::int64_t kBits[] = {8, 1, 2, 4, 16, 8, 3, 8};
  TolerantDictionary params;
  params.set("Predictor", TolerantObject::integer(kPredictors[a & 7]));
  params.set("Colors", TolerantObject::integer(kColors[(a >> 3) & 3]));
  params.set("BitsPerComponent", TolerantObject::integer(kBits[(a >> 5) & 7]));
  params.set("Columns", TolerantObject::integer(b == 255 ? INT64_MAX : (b & 63)));
  params.set("EarlyChange", TolerantObject::integer((b >> 6) & 1));
  return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kNames[] = {"FlateDecode",     "LZWDecode",    "ASCII85Decode", "ASCIIHexDecode",
                                                "RunLengthDecode", "BrotliDecode", "FlateDecode",   "DCTDecode"};
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::size_t count = (control & 3) + 1;
  const bool with_params = (control & 0x20) != 0;
  const std::size_t header = 1 + count + (with_params ? 2 : 0);
  if (size < header) return 0;

  TolerantDictionary dictionary;
  TolerantArray filters;
  for (std::size_t i = 0; i < count; ++i) filters.push_back(TolerantObject::name(kNames[data[1 + i] & 7]));
  dictionary.set("Filter", TolerantObject::array(std::move(filters)));
  if (with_params) {
    dictionary.set("DecodeParms", TolerantObject::dictionary(decode_parms(data[1 + count], data[2 + count])));
  }
  const std::size_t limit = kLimits[(control >> 2) & 7];
  TolerantStream stream = TolerantStream::create(std::move(dictionary), Bytes(data + header, data + size));

  const auto result = decompress_stream(stream, limit);
  if (result) {
    check(result->size() <= limit);
  } else if (const auto* decompress = result.error().get_if<errors::Decompress>()) {
    if (decompress->error.kind == DecompressError::Kind::MemoryLimitExceeded) check(decompress->error.limit == limit);
  }
  return 0;
}
