#pragma once
// Numbers as the content streams of new documents write them.
#include <charconv>
#include <string>

namespace quirelet::create::detail {

// Exactly three digits after the point.
inline std::string fixed3(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  return {buffer, result.ptr};
}

// The shortest decimal form that reads back as the same value (11, 10.5).
inline std::string shortest(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return {buffer, result.ptr};
}

}  // namespace quirelet::create::detail
