// Byte-level helpers for reading whole files: searching and plain decimal numbers.
#include <algorithm>
#include <functional>

#include "document_internal.hpp"

namespace quirelet::cos::detail {

// The result counts from the start of `hay`, not from `from`; an empty needle matches at `from`
// unless that is the end.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> hay, std::string_view needle,
                                      std::size_t from) noexcept {
  // Testing `from` first keeps the subtraction from wrapping around.
  if (from > hay.size() || hay.size() - from < needle.size()) return std::nullopt;
  const auto begin = hay.begin() + static_cast<std::ptrdiff_t>(from);
  const auto found = std::search(begin, hay.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  if (found == hay.end()) return std::nullopt;
  return static_cast<std::size_t>(found - hay.begin());
}

// A sign, a space or an empty token gives nothing; leading zeros are accepted.
std::optional<std::uint64_t> parse_digits(std::span<const std::uint8_t> token) noexcept {
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const std::uint8_t b : token) {
    if (b < '0' || b > '9') return std::nullopt;
    const std::uint64_t digit = b - '0';
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
    // fits, a 6 does not.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace quirelet::cos::detail
