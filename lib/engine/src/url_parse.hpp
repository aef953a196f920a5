#pragma once
// Just enough of the WHATWG URL parser to decide what the link gate needs: whether an address
// parses, its scheme, and the host a special scheme's address names. Hosts go through ICU's
// UTS #46 processing, as browsers do.
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::engine::url {

struct ParsedUrl {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // serialised: ASCII domain, dotted IPv4, bracketed IPv6
};

// Each "%" followed by two hexadecimal digits becomes that byte; any other "%" stays.
[[nodiscard]] std::string percent_decode(std::string_view text);
[[nodiscard]] std::string lower_ascii(std::string_view text);
// The first character is an ASCII letter and the rest letters, digits, "+", "-" or ".".
[[nodiscard]] bool is_url_scheme(std::string_view text);

// None when the URL parser fails on `input` (already trimmed of white space and controls).
[[nodiscard]] std::optional<ParsedUrl> parse_url(std::string_view input);
// The WHATWG host parser for special schemes; none on failure.
[[nodiscard]] std::optional<std::string> parse_host(std::string_view input);
// UTS #46 to Unicode of an ASCII domain; none when the processing reports an error.
[[nodiscard]] std::optional<std::u32string> domain_to_unicode(std::string_view domain);

}  // namespace quirelet::engine::url
