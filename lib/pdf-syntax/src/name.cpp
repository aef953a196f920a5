#include "quirelet/pdf-syntax/name.hpp"

#include <algorithm>
#include <cstring>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-syntax/chars.hpp"

namespace quirelet::pdf_syntax {

SyntaxName SyntaxName::copy_of(std::string_view text) {
  return copy_of(base::byte_view(text));
}

std::string_view SyntaxName::as_str() const noexcept {
  const std::span<const std::uint8_t> raw = bytes();
  if (!base::is_valid_utf8(raw)) return kNonAsciiKeyText;
  return base::text_view(raw);
}

bool contains_name_escape(std::span<const std::uint8_t> raw) noexcept {
  // memchr scans a word or more at a time, which keeps the test cheap for long names.
  return !raw.empty() && std::memchr(raw.data(), '#', raw.size()) != nullptr;
}

std::optional<SyntaxName> name_unescape(std::span<const std::uint8_t> raw) {
  SmallBytes decoded = SmallBytes::owned(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '#') {
      decoded.push_back(raw[i]);
      continue;
    }
    if (raw.size() - i < 3) return std::nullopt;
    const int high = hex_digit_value(raw[i + 1]);
    const int low = hex_digit_value(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<std::uint8_t>(high * 16 + low));
    i += 2;
  }
  return SyntaxName(std::move(decoded));
}

std::size_t SyntaxNameHash::operator()(std::span<const std::uint8_t> bytes) const noexcept {
  // Eight bytes at a time, each word mixed in with a multiply and a shift, then a final mix so
  // that the low bits (which open-addressing tables use) depend on every byte.
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL * (bytes.size() + 1);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint64_t word = 0;
    const std::size_t end = at + std::min<std::size_t>(8, bytes.size() - at);
    for (unsigned shift = 0; at < end; ++at, shift += 8) word |= std::uint64_t{bytes[at]} << shift;
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 31;
  }
  hash ^= hash >> 29;
  hash *= 0x94D049BB133111EBULL;
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash);
}

}  // namespace quirelet::pdf_syntax
