/*
 * Turns attribute text into finite doubles, with the decimal syntax left to read_decimal and the
 * list reader passing each trimmed piece through the single-number reader.
 */
#include "number_text.hpp"

#include <cmath>

#include "quirelet/forms/text_rules.hpp"

namespace quirelet::xfdf {

std::optional<double> parse_plain_number(std::string_view text) {
  const auto value = forms::detail::read_decimal(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> numbers;
  std::size_t start = 0;
  // Each round moves one past the separator, so the end of the text is reached as a last piece and
  // then ends the loop. "1, 2;x" gives the pieces "1", "", "2" and "x", and the result 1, 2.
  while (start <= text.size()) {
    const std::size_t cut = std::min(text.find_first_of(",; ", start), text.size());
    const std::string_view piece = forms::detail::trim_white_space(text.substr(start, cut - start));
    if (const auto value = parse_plain_number(piece)) numbers.push_back(*value);
    start = cut + 1;
  }
  return numbers;
}

}  // namespace quirelet::xfdf
