#pragma once
// The text encoders every form-data writer shares.
#include <string>
#include <string_view>

namespace quirelet::xfdf {

// Escapes for element content and double-quoted attributes; control characters other than
// tab, line feed and carriage return are dropped, a carriage return becomes "&#13;".
[[nodiscard]] std::string xml_escape(std::string_view text);
// Four decimals at most, without trailing zeros or point; "-0" becomes "0".
[[nodiscard]] std::string format_xfdf_number(double value);
// A CSV cell: quoted when it holds a line feed, a double quote or a comma.
[[nodiscard]] std::string csv_quote(std::string_view text);
// As csv_quote, with a carriage return also causing the quotes.
[[nodiscard]] std::string csv_quote_with_cr(std::string_view text);

}  // namespace quirelet::xfdf
