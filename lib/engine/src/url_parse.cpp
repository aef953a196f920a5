/*
 * Reads the scheme and host out of a URL and brings the host into one normal form, so that
 * different spellings of a host compare equal. The URL parser cuts out the authority, drops
 * credentials, checks the port and passes the rest to the host parser. That one sends bracketed
 * text through the IPv6 reader and writer; other text is percent-decoded, converted to an ASCII
 * domain by ICU, and then read as IPv4 if its last label looks numeric. Failure travels back as an
 * empty optional at each stage. No state is shared between calls; an ICU handle is opened for each
 * conversion.
 */
#include "url_parse.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::engine::url {
namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Expects a lower-case scheme: "HTTP" would not match, which is why the URL parser lowers it
// first.
bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

}  // namespace

// Decodes in a single pass, so "%2541" gives "%41" and not "A". A percent sign without two hex
// digits after it stays as it is. The result can hold arbitrary bytes, including NUL and invalid
// UTF-8.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = base::hex_digit_value(text[i + 1]);
      const int low = base::hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool is_url_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return false;
  for (const char c : text) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

namespace {

// Looks at the domain after decoding and conversion, so a delimiter hidden as "%2F" is caught as
// "/". Bytes from 0x80 up are not refused here.
bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x1F || byte == 0x7F) return true;
  switch (c) {
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '%': return true;
    default: return false;
  }
}

// Errors URL hosts tolerate: the hyphen and DNS length rules are off for them.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                             UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                             UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

std::unique_ptr<UIDNA, IdnaCloser> open_idna() {
  UErrorCode status = U_ZERO_ERROR;
  // The nontransitional options keep characters such as the German sharp s distinct instead of
  // mapping them to "ss".
  UIDNA* idna = uidna_openUTS46(
      UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
      &status);
  if (U_FAILURE(status)) return nullptr;
  return std::unique_ptr<UIDNA, IdnaCloser>(idna);
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  const auto idna = open_idna();
  if (!idna) return std::nullopt;
  // ICU writes into a buffer of fixed size; a result that does not fit comes back as a failure
  // status and so as no domain.
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length =
      uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                             static_cast<std::int32_t>(out.size()), &info, &status);
  // ICU reports a bad domain in info.errors while status can still be a success, so both need
  // checking. The mask drops just the tolerated errors.
  if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0 || length <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// One part of an IPv4 address: decimal, octal with a leading 0, hexadecimal after 0x.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // Reached by a bare "0x", which counts as zero. A lone "0" stays decimal, "010" is 8, and "08"
  // fails because 8 is no octal digit.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = radix == 16 ? base::hex_digit_value(c) : (is_ascii_digit(c) ? c - '0' : -1);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // The cap is far above the largest limit the IPv4 parser allows, 2^32, and small enough that
    // another step of times 16 plus 15 still fits in 64 bits.
    if (value > 0xFFFFFFFFULL * 256) value = 0xFFFFFFFFULL * 256;  // stays too large, never wraps
  }
  return value;
}

// Returns at least one part, even for empty text, so callers may use back() unchecked. Empty parts
// are kept: "a." gives "a" and "".
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Decides whether a host must be an IPv4 address. One trailing dot is ignored. All-digit labels
// count even when they are not valid numbers, so "foo.09" is sent to the IPv4 parser and refused
// instead of passing as a name.
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  // Index of the piece just after "::", if one was seen. It is set once, since a second "::" would
  // make the length of the gap ambiguous.
  std::optional<std::size_t> compress;
  std::size_t i = 0;
  // Reads past the end give NUL, which is neither a digit nor a separator, so the look-aheads
  // below need no bounds checks of their own.
  const auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    i = 2;
    compress = ++piece;
  }
  while (i < input.size()) {
    if (piece == 8) return std::nullopt;
    if (at(i) == ':') {
      if (compress) return std::nullopt;
      ++i;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && i < input.size() && base::hex_digit_value(at(i)) >= 0) {
      value = value * 16 + static_cast<std::uint32_t>(base::hex_digit_value(at(i)));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      // A dotted IPv4 tail fills two pieces, so it can start at piece 6 at the latest. The digits
      // were just read as hex, hence the step back to read them again as decimal.
      if (length == 0 || piece > 6) return std::nullopt;
      i -= length;
      std::size_t numbers_seen = 0;
      while (i < input.size()) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(i) != '.' || numbers_seen >= 4) return std::nullopt;
          ++i;
        }
        if (!is_ascii_digit(at(i))) return std::nullopt;
        while (is_ascii_digit(at(i))) {
          const std::uint32_t digit = static_cast<std::uint32_t>(at(i) - '0');
          if (!ipv4_piece) {
            ipv4_piece = digit;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + digit;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++i;
        }
        // Two decimal numbers share one piece: 1 and then 2 give 0x0102. The piece index moves on
        // after the second and the fourth.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(i) == ':') {
      ++i;
      // A single colon at the end, as in "1:", promises a piece that never comes.
      if (i >= input.size()) return std::nullopt;
    } else if (i < input.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap. For
    // "::1", compress is 1 and piece is 2, so one swap takes the 1 from index 1 to index 7.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::size_t best_start = 8;
  // Starting at 1 keeps a single zero piece from being shortened, and the strict comparison below
  // lets the first of equally long runs win.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      // After an earlier piece one colon is already written, so one more completes the "::"; at
      // the start both are needed.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    std::string piece;
    // Tests after writing a digit, so a zero piece still prints "0". Leading zeros are not
    // written.
    for (std::uint16_t v = address[i];; v = static_cast<std::uint16_t>(v / 16)) {
      piece.insert(piece.begin(), base::hex_digit(v, base::HexCase::Lower));
      if (v < 16) break;
    }
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  const std::string decoded = percent_decode(input);
  const std::string domain = base::utf8_lossy(base::byte_view(decoded));
  const auto ascii = domain_to_ascii(domain);
  if (!ascii || ascii->empty()) return std::nullopt;
  for (const char c : *ascii) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

std::optional<ParsedUrl> parse_url(std::string_view input) {
  const std::size_t colon = input.find(':');
  if (colon == std::string_view::npos || !is_url_scheme(input.substr(0, colon))) return std::nullopt;
  ParsedUrl url;
  url.scheme = lower_ascii(input.substr(0, colon));
  // For these schemes the host is left unset and the rest of the input is not checked.
  if (!is_special(url.scheme) || url.scheme == "file") return url;  // an opaque or plain path parses

  // Special schemes skip any run of slashes and backslashes before the authority.
  std::size_t start = colon + 1;
  while (start < input.size() && (input[start] == '/' || input[start] == '\\')) ++start;
  std::size_t end = start;
  while (end < input.size() && input[end] != '/' && input[end] != '\\' && input[end] != '?' && input[end] != '#') {
    ++end;
  }
  std::string_view authority = input.substr(start, end - start);
  // The last "@" ends the credentials, so "a@b@host" has the host "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;  // credentials without a host
  }
  // The port follows the last colon outside brackets.
  std::string_view host_text = authority;
  // Tracks brackets so that the colons inside an IPv6 host are not taken for the port: "[::1]:80"
  // splits after "]".
  std::size_t bracket_depth = 0;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') ++bracket_depth;
    if (authority[i] == ']' && bracket_depth > 0) --bracket_depth;
    if (authority[i] == ':' && bracket_depth == 0) {
      host_text = authority.substr(0, i);
      const std::string_view port = authority.substr(i + 1);
      if (port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
      // Leading zeros do not count towards the length: "00080" has two significant digits. An
      // empty or all-zero port has none and skips the conversion. The limit of five digits keeps
      // std::stoul in range. The port is checked but not stored.
      const std::size_t significant = std::min(port.find_first_not_of('0'), port.size());
      if (port.size() - significant > 5) return std::nullopt;
      if (significant < port.size() && std::stoul(std::string(port.substr(significant))) > 65535) return std::nullopt;
      break;
    }
  }
  if (host_text.empty()) return std::nullopt;
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host = std::move(*host);
  return url;
}

// The reverse conversion for showing a domain, with the same tolerated errors. It takes the text
// as given, without percent-decoding, and unlike the ASCII conversion accepts an empty result.
std::optional<std::u32string> domain_to_unicode(std::string_view domain) {
  const auto idna = open_idna();
  if (!idna) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length =
      uidna_nameToUnicodeUTF8(idna.get(), domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                              static_cast<std::int32_t>(out.size()), &info, &status);
  if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0 || length < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  std::u32string text;
  base::for_each_code_point(out, [&](char32_t c) { text.push_back(c); });
  return text;
}

}  // namespace quirelet::engine::url
