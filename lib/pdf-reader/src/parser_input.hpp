#pragma once
// Small matching helpers shared by the parser's files.
#include <cstdint>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader::detail {

[[nodiscard]] inline bool starts_with(ParseInput input, std::string_view literal) noexcept {
  if (input.size() < literal.size()) return false;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (input[i] != static_cast<std::uint8_t>(literal[i])) return false;
  }
  return true;
}

[[nodiscard]] inline bool is_digit(std::uint8_t byte) noexcept {
  return byte >= '0' && byte <= '9';
}

[[nodiscard]] inline std::size_t count_digits(ParseInput input) noexcept {
  std::size_t n = 0;
  while (n < input.size() && is_digit(input[n])) ++n;
  return n;
}

}  // namespace quirelet::pdf_reader::detail
