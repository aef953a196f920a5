#pragma once
#include <cstdint>
#include <expected>
#include <span>

#include "quirelet/pdf-syntax/dict.hpp"

namespace quirelet::pdf_syntax {

class StreamBytes;
enum class FilterError : std::uint8_t;

// A stream: its dictionary and the span of its raw data (not decoded, not decrypted) in the
// buffer it was read from (the file, a decoded object stream, or content bytes for an inline
// image).
struct SyntaxStream {
  SyntaxDict dict;
  std::span<const std::uint8_t> data;

  // Defined with the filter chain; callers include quirelet/pdf-syntax/filter_chain.hpp.
  [[nodiscard]] StreamBytes raw_data() const;
  [[nodiscard]] std::expected<StreamBytes, FilterError> decoded_bytes() const;
};

}  // namespace quirelet::pdf_syntax
