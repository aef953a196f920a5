/*
 * Decodes a whole Brotli stream by feeding small input slices to the library's streaming decoder
 * and collecting its output through a fixed buffer. Decoding stops at the end of the stream, at
 * the cap derived from the limit, or at an error. An error discards everything decoded so far, and
 * empty input counts as a truncated stream.
 */
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "stream_decoders.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

struct BrotliFree {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

constexpr std::size_t kInputSlice = 4 * 1024;

}  // namespace

std::expected<Bytes, std::string> decode_brotli(ByteView input, DecodeLimit limit) {
  const std::unique_ptr<BrotliDecoderState, BrotliFree> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::unexpected(std::string("out of memory"));
  const std::size_t cap = read_cap(limit);
  Bytes out;
  // Guards the doubling against overflow. The cap then bounds the reservation.
  const std::size_t reserve = input.size() > SIZE_MAX / 2 ? SIZE_MAX : input.size() * 2;
  out.reserve(std::min(reserve, cap));
  std::array<std::uint8_t, 64 * 1024> slice{};
  std::size_t fed = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = input.data();
  // Reaching the cap is a success: damage or missing data beyond that point goes unnoticed.
  while (out.size() < cap) {
    // The decoder advances next_in itself, so a new slice may be set only once the previous one is
    // used up.
    if (available_in == 0 && fed < input.size()) {
      next_in = input.data() + fed;
      available_in = std::min(kInputSlice, input.size() - fed);
      fed += available_in;
    }
    std::size_t available_out = slice.size();
    std::uint8_t* next_out = slice.data();
    const BrotliDecoderResult rc =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    const std::size_t produced = slice.size() - available_out;
    out.insert(out.end(), slice.begin(),
               slice.begin() + static_cast<std::ptrdiff_t>(std::min(produced, cap - out.size())));
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (rc == BROTLI_DECODER_RESULT_ERROR) return std::unexpected(std::string("Invalid Data"));
    // A request for more input is an error only when every slice has been fed and consumed.
    // Otherwise the next round supplies more.
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0 && fed == input.size()) {
      return std::unexpected(std::string("Unexpected EOF"));
    }
  }
  return out;
}

}  // namespace quirelet::pdf_reader::detail
