/*
 * Converts between UTF-8 bytes and code points, putting kReplacementCharacter in place of what is
 * malformed. Validation, lossy decoding and trimming all walk the input with next_code_point,
 * which moves the caller's position past what it consumed, so their loops end. Trimming returns
 * views into the caller's text, which must outlive them.
 */
#include "quirelet/base/utf.hpp"

namespace quirelet::base {

void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Needs pos < bytes.size(), since the lead byte is read unchecked. Each path advances pos by at
// least one.
char32_t next_code_point(std::span<const std::uint8_t> bytes, std::size_t& pos) noexcept {
  const std::uint8_t lead = bytes[pos];
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // Lead byte ranges and the first continuation byte's allowed range follow the well-formed
  // byte sequence table of Unicode, which excludes overlongs and surrogates.
  int length = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= bytes.size()) {
      pos = i;
      return kReplacementCharacter;
    }
    const std::uint8_t b = bytes[i];
    const std::uint8_t low = k == 1 ? lo : 0x80;
    const std::uint8_t high = k == 1 ? hi : 0xBF;
    if (b < low || b > high) {
      // The offending byte is left unread, as it may start a character of its own: E2 82 41 gives
      // one replacement, then 'A'.
      pos = i;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t before = pos;
    // Length alone cannot tell the two apart: a truncated F0 9F 98 also consumes three bytes, so
    // the lead byte is checked too.
    const char32_t cp = next_code_point(bytes, pos);
    // A genuine U+FFFD is three bytes EF BF BD; a replacement for bad input never is.
    if (cp == kReplacementCharacter && !(pos - before == 3 && bytes[before] == 0xEF)) return false;
  }
  return true;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Only a first guess: one bad byte grows into the three bytes of U+FFFD.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) append_utf8(out, next_code_point(bytes, pos));
  return out;
}

bool is_unicode_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Malformed bytes decode to U+FFFD, which is not white space, so they are kept like text.
std::string_view trim_unicode_white_space(std::string_view text) noexcept {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::size_t pos = 0;
  // text.size() marks that no other character than white space was found yet; a real start is
  // always smaller.
  std::size_t first = text.size();
  std::size_t last = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (!is_unicode_white_space(next_code_point(bytes, pos))) {
      if (first == text.size()) first = start;
      last = pos;
    }
  }
  if (first == text.size()) return {};
  return text.substr(first, last - first);
}

std::string_view trim_unicode_white_space_end(std::string_view text) noexcept {
  const std::string_view inner = trim_unicode_white_space(text);
  // An empty inner is not a view into text, so it must not reach the subtraction below.
  if (inner.empty()) return {};
  // inner points into text, so the pointer difference is the length of the leading white space: "
  // ab " gives 2 + 2, the first four bytes.
  return text.substr(0, static_cast<std::size_t>(inner.data() - text.data()) + inner.size());
}

}  // namespace quirelet::base
