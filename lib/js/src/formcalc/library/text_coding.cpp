// URL and entity coding of texts.
#include <optional>
#include <vector>

#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

bool uses_entities(std::string_view kind) noexcept {
  std::string folded(kind);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded == "xml" || folded == "html";
}

// The byte that the two characters after a "%" stand for: two hex digits, or a "+" and one.
std::optional<std::uint8_t> escaped_byte(char first, char second) noexcept {
  // Both forms need a hex digit in second place, so it is checked first. "4A" gives 4 * 16 + 10 =
  // 74, and "+9" gives 9.
  const int low = base::hex_digit_value(second);
  if (low < 0) return std::nullopt;
  if (first == '+') return static_cast<std::uint8_t>(low);
  const int high = base::hex_digit_value(first);
  if (high < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

// `find` must not be empty, or the search would never advance. Searching resumes after each match
// in the source text, so inserted text is not examined again within the same call.
void replace_all(std::string& text, std::string_view find, std::string_view with) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out += with;
    from = at + find.size();
  }
  out.append(text, from);
  text = std::move(out);
}

// These are the unreserved characters of URLs, which need no escape.
bool is_url_safe(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string encode_text(std::string_view text, std::string_view kind) {
  std::string out;
  out.reserve(text.size());
  if (uses_entities(kind)) {
    // Working byte by byte is enough, because the bytes of a multi-byte UTF-8 character never
    // equal these ASCII signs. Each source byte is handled once, so the "&" of an entity just
    // written is not encoded again.
    for (const char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
      }
    }
    return out;
  }
  for (const char c : text) {
    // The cast to unsigned matters for bytes from 0x80 up: with a signed char the shift below
    // could give a negative index. "é" is the bytes C3 A9 and becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if (is_url_safe(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back("0123456789ABCDEF"[byte >> 4]);
      out.push_back("0123456789ABCDEF"[byte & 0xF]);
    }
  }
  return out;
}

std::string decode_text(std::string_view text, std::string_view kind) {
  if (uses_entities(kind)) {
    // One pass per entity, the ampersand last, so "&amp;lt;" decodes to "&lt;" and no further.
    std::string out(text);
    replace_all(out, "&lt;", "<");
    replace_all(out, "&gt;", ">");
    replace_all(out, "&quot;", "\"");
    replace_all(out, "&amp;", "&");
    return out;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%". A shorter tail such as "%4", or a pair that is
    // not an escape, is kept literally, as is a "+" outside an escape.
    if (text[i] == '%' && i + 2 < text.size()) {
      if (const auto byte = escaped_byte(text[i + 1], text[i + 2])) {
        bytes.push_back(*byte);
        // The loop's own increment steps over the third character of the escape.
        i += 2;
        continue;
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(text[i]));
  }
  // Conversion waits until the bytes are all gathered, because one character may be spread over
  // several escapes, as in "%C3%A9".
  return base::utf8_lossy(bytes);
}

}  // namespace quirelet::js::formcalc
