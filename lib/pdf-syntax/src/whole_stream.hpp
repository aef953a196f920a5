#pragma once
// Decoding a stream through its whole filter chain without an output limit, as cross-reference
// streams and object streams are read.
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_syntax {

[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_whole_stream(const SyntaxStream& stream);

}  // namespace quirelet::pdf_syntax
