/*
 * Turns values into the exact text the XML, XFDF and CSV writers need: escaped characters, short
 * decimal numbers and quoted cells. The functions keep no state, and both CSV variants share one
 * quoting routine that differs just in which characters force quotes.
 */
#include "quirelet/xfdf/text_encoding.hpp"

#include <cmath>
#include <cstdio>

#include "quirelet/base/utf.hpp"

namespace quirelet::xfdf {
namespace {

// Text without a trigger is returned as it is. Otherwise it is wrapped and inner quotes are
// doubled: say "hi" becomes "say ""hi""".
std::string quoted_when(std::string_view text, std::string_view triggers) {
  if (text.find_first_of(triggers) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) {
    switch (c) {
      // XML parsers turn a literal carriage return into a line feed, so it is written as a
      // character reference to survive reading.
      case U'\r': out += "&#13;"; return;
      case U'"': out += "&quot;"; return;
      case U'&': out += "&amp;"; return;
      case U'<': out += "&lt;"; return;
      case U'>': out += "&gt;"; return;
      case U'\t':
      case U'\n': out += static_cast<char>(c); return;
      default:
        // XML 1.0 allows no other control characters below 32, even escaped, so they are dropped.
        if (c < 32) return;
        base::append_utf8(out, c);
    }
  });
  return out;
}

std::string format_xfdf_number(double value) {
  // Non-finite values have no XFDF form; they are written as 0 so the attribute stays a number.
  if (!std::isfinite(value)) return "0";
  // The largest double has 309 digits before the point; sign, point, four decimals and terminator
  // still fit.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0".
  if (text == "-0") return "0";
  return text;
}

std::string csv_quote(std::string_view text) {
  return quoted_when(text, "\n\",");
}

std::string csv_quote_with_cr(std::string_view text) {
  return quoted_when(text, "\n\r\",");
}

}  // namespace quirelet::xfdf
