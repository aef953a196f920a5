#pragma once
// Substring searches over file bytes, forwards and backwards, without copying.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quirelet::pdf_reader::detail {

using SearchBytes = std::span<const std::uint8_t>;

inline bool starts_with(SearchBytes data, std::string_view prefix) noexcept {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

inline bool is_digit(std::uint8_t byte) noexcept {
  return byte >= '0' && byte <= '9';
}

// The whitespace set of line-oriented scans (NUL is not part of it).
inline bool is_scan_space(std::uint8_t byte) noexcept {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// First occurrence of `needle` starting at or after `from`.
inline std::optional<std::size_t> find_forward(SearchBytes data, std::string_view needle,
                                               std::size_t from = 0) noexcept {
  if (from > data.size()) return std::nullopt;
  const auto hit =
      std::search(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), needle.begin(), needle.end());
  if (hit == data.end()) return std::nullopt;
  return static_cast<std::size_t>(hit - data.begin());
}

// Last occurrence of `needle` that ends at or before `end`.
inline std::optional<std::size_t> find_backward(SearchBytes data, std::string_view needle, std::size_t end) noexcept {
  end = std::min(end, data.size());
  const auto stop = data.begin() + static_cast<std::ptrdiff_t>(end);
  const auto hit = std::find_end(data.begin(), stop, needle.begin(), needle.end());
  if (hit == stop || needle.empty()) return std::nullopt;
  return static_cast<std::size_t>(hit - data.begin());
}

}  // namespace quirelet::pdf_reader::detail
