/*
 * Turns words and numbers from template attributes into typed style values: lengths in points,
 * colors, presence, alignment and layout. The readers trim their input first, parse_color doing so
 * per component, so surrounding white space does not matter. Lengths and colors go through
 * detail::parse_double and report unreadable input as no value. Alignments do the same for unknown
 * words, while presence and layout fall back to a default kind, so their callers get a usable
 * answer without checking.
 */
#include "quirelet/xfa/style.hpp"

#include <algorithm>
#include <cmath>

#include "template_readers.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An optional sign, digits and at most one decimal point; nothing else.
bool is_plain_decimal(std::string_view text) {
  // One sign at most is taken off here. In "+-5" the second sign reaches the loop and is refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "." and "-" are refused while "5." and ".5" pass.
  return digit;
}

// Points per unit. A bare number counts as points, and an unknown unit gives no factor, which
// makes the whole measurement unreadable.
std::optional<double> unit_factor(std::string_view unit) {
  if (unit.empty() || unit == "pt") return 1.0;
  if (unit == "mm") return 72.0 / 25.4;
  if (unit == "cm") return 72.0 / 2.54;
  if (unit == "in") return 72.0;
  if (unit == "px") return 0.75;
  if (unit == "pc") return 12.0;
  return std::nullopt;
}

}  // namespace

std::optional<double> parse_measurement(std::string_view text) {
  text = detail::trim(text);
  // The number ends at the first letter or percent sign, so exponents are not read: "1e3" splits
  // into "1" and the unknown unit "e3". A percentage fails the same way, as unit_factor has no
  // entry for "%".
  const auto unit_start = std::find_if(text.begin(), text.end(), [](char c) { return c == '%' || is_ascii_letter(c); });
  // Covers empty text too, where begin and end are the same.
  if (unit_start == text.begin()) return std::nullopt;
  const auto split = static_cast<std::size_t>(unit_start - text.begin());
  const std::string_view number = detail::trim(text.substr(0, split));
  const std::string_view unit = split < text.size() ? detail::trim(text.substr(split)) : std::string_view();
  if (!is_plain_decimal(number)) return std::nullopt;
  const auto value = detail::parse_double(number);
  const auto factor = unit_factor(unit);
  if (!value || !factor) return std::nullopt;
  // "25.4mm" gives 25.4 * 72 / 25.4 = 72 points. The clamp also turns the infinity parse_double
  // returns for a huge number into a finite length.
  return std::clamp(*value * *factor, -100000.0, 100000.0);
}

std::optional<XfaColor> parse_color(std::string_view text) {
  double components[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (pos > text.size()) return std::nullopt;
    const std::size_t comma = text.find(',', pos);
    // The first two components must be followed by a comma. The third stops at a comma if there is
    // one, so whatever follows it is ignored.
    if (comma == std::string_view::npos && i < 2) return std::nullopt;
    const std::string_view piece =
        detail::trim(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    const auto value = detail::parse_double(piece);
    if (!value) return std::nullopt;
    // Components run from 0 to 255 and are scaled to 0 to 1: "51" gives 0.2 and "300" is held at
    // 1. Infinity and NaN become 0.
    components[i] = std::isfinite(*value) ? std::clamp(*value / 255.0, 0.0, 1.0) : 0.0;
    pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
  }
  return XfaColor{components[0], components[1], components[2]};
}

XfaPresence parse_presence(std::optional<std::string_view> text) {
  if (!text) return XfaPresence::Visible;
  const std::string_view word = detail::trim(*text);
  if (word == "invisible") return XfaPresence::Invisible;
  if (word == "hidden") return XfaPresence::Hidden;
  if (word == "inactive") return XfaPresence::Inactive;
  return XfaPresence::Visible;
}

std::optional<XfaHAlign> parse_h_align(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string_view word = detail::trim(*text);
  if (word == "left") return XfaHAlign::Left;
  if (word == "center") return XfaHAlign::Center;
  if (word == "right") return XfaHAlign::Right;
  if (word == "justify" || word == "justifyAll") return XfaHAlign::Justify;
  return std::nullopt;
}

std::optional<XfaVAlign> parse_v_align(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string_view word = detail::trim(*text);
  if (word == "top") return XfaVAlign::Top;
  if (word == "middle") return XfaVAlign::Middle;
  if (word == "bottom") return XfaVAlign::Bottom;
  return std::nullopt;
}

// Missing and unknown words both mean positioned layout.
XfaLayoutKind parse_layout_kind(std::optional<std::string_view> text) {
  if (!text) return XfaLayoutKind::Position;
  const std::string_view word = detail::trim(*text);
  if (word == "tb") return XfaLayoutKind::Tb;
  if (word == "lr-tb") return XfaLayoutKind::LrTb;
  if (word == "rl-tb") return XfaLayoutKind::RlTb;
  if (word == "table") return XfaLayoutKind::Table;
  if (word == "row") return XfaLayoutKind::Row;
  return XfaLayoutKind::Position;
}

}  // namespace quirelet::xfa
