// The text forms of a digital-ID file (a PEM block or bare Base64) and the hexadecimal text of
// a signature value.
#include <algorithm>

#include "quirelet/base/base64.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {
namespace {

// Exactly five byte values count as whitespace, whatever the locale; a vertical tab (0x0B) does
// not.
bool is_space(std::uint8_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(pkcs12_error(text));
}
std::unexpected<SignError> fail(std::string text) {
  return std::unexpected(pkcs12_error(std::move(text)));
}

std::size_t find(ByteView haystack, std::string_view needle, std::size_t from = 0) {
  const auto* begin = reinterpret_cast<const char*>(haystack.data());
  const std::string_view text(begin, haystack.size());
  return text.find(needle, from);
}

// Checks the alphabet alone and leaves the placement of '=' to the decoder. Empty input passes,
// because all_of is true for an empty range.
bool is_base64_text(ByteView bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || is_space(c);
  });
}

Result<OctetBytes> decoded(ByteView text) {
  auto bytes = decode_base64_text(text);
  if (!bytes) return std::unexpected(bytes.error());
  return OctetBytes(std::move(*bytes));
}

}  // namespace

// Whitespace is dropped wherever it stands, so line-wrapped text decodes like one long line. The
// decoder's own message is kept behind a "base64: " prefix.
Result<Bytes> decode_base64_text(ByteView text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (std::uint8_t c : text) {
    if (!is_space(c)) symbols.push_back(static_cast<char>(c));
  }
  auto decoded = base::base64_decode_text(symbols);
  if (!decoded) return fail("base64: " + decoded.error());
  return std::move(*decoded);
}

// Tries the forms in a fixed order: DER, PEM, bare Base64, then anything else handed on trimmed.
Result<OctetBytes> unarmor_digital_id(ByteView input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && is_space(input[begin])) ++begin;
  while (end > begin && is_space(input[end - 1])) --end;
  const ByteView trimmed = input.subspan(begin, end - begin);
  // 0x30 is also the character '0', but Base64 of a DER SEQUENCE starts with 'M' (the top six bits
  // of 0x30 are 12), so testing for DER first does not catch such text.
  if (!trimmed.empty() && trimmed[0] == 0x30) {
    // A DER file is handed on whole: a last content byte may have a whitespace value. Only
    // leading whitespace is dropped, and trailing whitespace only when the DER stops before it.
    const ByteView from_start = input.subspan(begin);
    auto step = read_element(from_start, true, 0);
    if (step && std::all_of(step->second.begin(), step->second.end(), is_space)) {
      return OctetBytes(step->first.encoding);
    }
    return OctetBytes(from_start);
  }
  if (trimmed.size() >= 10 && find(trimmed, "-----BEGIN") == 0) {
    if (!base::is_valid_utf8(trimmed)) return fail("PEM file is not valid text");
    const std::size_t marker = find(trimmed, "-----BEGIN ");
    if (marker == std::string_view::npos) return fail("PEM file has no BEGIN marker");
    const std::size_t line_end = find(trimmed, "\n", marker);
    // With no line break the body starts at the end of the text, so the END check below fails;
    // npos + 1 would wrap round to 0.
    const std::size_t body_start = line_end == std::string_view::npos ? trimmed.size() : line_end + 1;
    const std::size_t end_marker = find(trimmed, "-----END ");
    // Refusing an END marker that lies before the body also keeps the subtraction below from
    // wrapping.
    if (end_marker == std::string_view::npos || end_marker < body_start) return fail("PEM file has no END marker");
    const ByteView body = trimmed.subspan(body_start, end_marker - body_start);
    if (std::all_of(body.begin(), body.end(), is_space)) return fail("PEM file has an empty body");
    return decoded(body);
  }
  if (is_base64_text(trimmed)) return decoded(trimmed);
  return OctetBytes(trimmed);
}

// The separator goes in before each byte but the first, so 0A FF gives "0A FF" with no trailing
// space.
std::string spaced_hex_upper(ByteView bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += hex_upper(ByteView(&b, 1));
  }
  return out;
}

std::string hex_upper(ByteView bytes) {
  return base::hex_text(bytes, base::HexCase::Upper);
}

}  // namespace quirelet::sign
