// Escaping and colour bytes shared by the DOCX, RTF and HTML writers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "export_numbers.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/export/export_writers.hpp"

namespace quirelet::export_ {
namespace {

// Characters XML 1.0 cannot carry, which RTF output leaves out too.
bool is_dropped(char32_t c) {
  // These three lie below 0x20, so they must return before the range test or tabs and line ends
  // would be dropped as well.
  if (c == U'\t' || c == U'\n' || c == U'\r') return false;
  return c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

std::uint8_t rgb8_from_color(double component) noexcept {
  // This has to come before the clamp, which would turn positive infinity into 255 and hand NaN on
  // to the rounding.
  if (!std::isfinite(component)) return 0;
  const std::int64_t value = round_saturated(std::clamp(component, 0.0, 1.0) * 255.0);
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

std::array<std::uint8_t, 3> rgb8(const Rgb& color) noexcept {
  return {rgb8_from_color(color[0]), rgb8_from_color(color[1]), rgb8_from_color(color[2])};
}

std::string hex_color(const std::array<std::uint8_t, 3>& bytes) {
  return base::hex_text(bytes, base::HexCase::Upper);
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each code point is read once and the result goes to a separate string, so the ampersand of an
  // added entity is not escaped a second time.
  base::for_each_code_point(text, [&](char32_t c) {
    if (is_dropped(c)) return;
    switch (c) {
      case U'"': out += "&quot;"; break;
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      default: base::append_utf8(out, c);
    }
  });
  return out;
}

std::string escape_rtf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto unit = [&](std::uint32_t u) {
    const int value = u >= 0x8000 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
    out += "\\u" + std::to_string(value) + "?";
  };
  base::for_each_code_point(text, [&](char32_t c) {
    if (is_dropped(c)) return;
    if (c == U'\\' || c == U'{' || c == U'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c <= 0xFFFF) {
      unit(static_cast<std::uint32_t>(c));
    } else {
      // Code points above 0xFFFF go out as a UTF-16 surrogate pair: the upper ten bits of v in the
      // first unit, the lower ten in the second.
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    }
  });
  return out;
}

std::string base64(std::span<const std::uint8_t> data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each group of three bytes, counting a group only partly filled: 4 bytes
  // give (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = data.size() - i;
  // One byte left over fills two characters and takes two padding signs; two bytes fill three and
  // take one.
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{data[i]} << 16;
    if (rest == 2) v |= std::uint32_t{data[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace quirelet::export_
