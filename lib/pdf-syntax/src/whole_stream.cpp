/*
 * Decodes a stream through its filters and hands the bytes over as an owned vector, or nothing on
 * failure.
 */
#include "whole_stream.hpp"

#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_syntax {

std::optional<std::vector<std::uint8_t>> decode_whole_stream(const SyntaxStream& stream) {
  auto decoded = stream_decoded_bytes(stream);
  if (!decoded) return std::nullopt;
  return std::move(*decoded).into_vector();
}

}  // namespace quirelet::pdf_syntax
