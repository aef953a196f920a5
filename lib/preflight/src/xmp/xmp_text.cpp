// Escaping, dates and the substring search for single properties of an XMP packet.
#include <cctype>

#include "quirelet/organize/xmp.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::preflight {
namespace {

// `from` must not be empty, since an empty pattern matches at every position and the loop would
// not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Continues after the inserted text. Otherwise the ampersand of a fresh "&amp;" would be found
    // again, without end.
    pos += to.size();
  }
}

// Takes ASCII digits only and, unlike std::isdigit, is defined for negative char values.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// `digits` from `from` for two characters, or `fallback` when the run is shorter.
std::string_view field(std::string_view digits, std::size_t from, std::string_view fallback) {
  // A lone last digit is dropped: for "20240" the month needs six digits, so the fallback is used.
  return digits.size() >= from + 2 ? digits.substr(from, 2) : fallback;
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out(text);
  // The ampersand goes first. After the others, it would turn a finished "&lt;" into "&amp;lt;".
  replace_all(out, "&", "&amp;");
  replace_all(out, "<", "&lt;");
  replace_all(out, ">", "&gt;");
  replace_all(out, "\"", "&quot;");
  return out;
}

std::string xml_unescape(std::string_view text) {
  return organize::xml_unescape(text);
}

// Turns "D:20240131120000+05'30'" into "2024-01-31T12:00:00+05:30". Parts missing from the end of
// the digit run get the first month, the first day or zero, so "D:2024" becomes
// "2024-01-01T00:00:00Z".
std::optional<std::string> pdf_date_to_xmp(std::string_view text) {
  while (text.starts_with("D:")) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::size_t run = 0;
  while (run < text.size() && is_digit(text[run])) ++run;
  // The year is the one part without a fallback, so it needs all four digits.
  if (run < 4) return std::nullopt;
  const std::string_view digits = text.substr(0, run);
  std::string out(digits.substr(0, 4));
  out += '-';
  out += field(digits, 4, "01");
  out += '-';
  out += field(digits, 6, "01");
  out += 'T';
  out += field(digits, 8, "00");
  out += ':';
  out += field(digits, 10, "00");
  out += ':';
  out += field(digits, 12, "00");
  // Only a plus or minus directly after the digits starts an offset. The end of the text or any
  // other character gives Z.
  const char sign = run < text.size() ? text[run] : 'Z';
  if (sign != '+' && sign != '-') {
    out += 'Z';
    return out;
  }
  std::string zone;
  // Keeping just the digits skips the apostrophes: "05'30'" becomes "0530". With "05" alone the
  // minutes become "00".
  for (const char c : text.substr(run + 1))
    if (is_digit(c)) zone += c;
  out += sign;
  out += zone.size() >= 2 ? zone.substr(0, 2) : "00";
  out += ':';
  out += zone.size() >= 4 ? zone.substr(2, 2) : "00";
  return out;
}

// Gives the unescaped value of an attribute or element. If the element holds a list, the result is
// its first rdf:li only, so the first of several authors or languages.
std::optional<std::string> xmp_property(std::string_view packet, std::string_view name) {
  const auto found = organize::find_xmp_property(packet, name);
  if (!found) return std::nullopt;
  if (found->attribute) return xml_unescape(found->text);
  const std::string_view inner = found->text;
  const std::size_t item = inner.find("<rdf:li");
  if (item == std::string_view::npos) return xml_unescape(inner);
  const std::size_t close = inner.find('>', item);
  // An item that is opened but never completed gives nullopt, not a piece of the markup.
  if (close == std::string_view::npos) return std::nullopt;
  const std::size_t stop = inner.find("</rdf:li>", close + 1);
  if (stop == std::string_view::npos) return std::nullopt;
  return xml_unescape(inner.substr(close + 1, stop - close - 1));
}

// Accepts decimal numbers from 0 to 255 with an optional plus: "+2" gives 2, while "", "+", "2b"
// and "256" give nullopt.
std::optional<std::uint8_t> parse_small_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps `value` at 2559 or less, so a long run of digits can't
    // overflow it.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace quirelet::preflight
