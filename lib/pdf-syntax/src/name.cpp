#include "quirelet/pdf-syntax/name.hpp"

#include <cstring>

#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-syntax/chars.hpp"

namespace quirelet::pdf_syntax {

SyntaxName SyntaxName::copy_of(std::string_view text) {
  return copy_of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string_view SyntaxName::as_str() const noexcept {
  const std::span<const std::uint8_t> raw = bytes();
  if (!base::is_valid_utf8(raw)) return kNonAsciiKeyText;
  return {reinterpret_cast<const char*>(raw.data()), raw.size()};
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
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a: keys are short, so a simple byte hash is enough
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace quirelet::pdf_syntax
