/*
 * Supplies the building blocks of a comment's appearance stream. The readers take colour, border
 * width, dashes, text style and picture rotation from the comment's dictionary, and the writers
 * turn such values into content-stream operators. Unusable entries mostly fall back to a default,
 * but a malformed colour is reported as Invalid so that the generator can give up. The finished
 * content and its resources end in make_appearance_stream, which wraps them as a form XObject.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::annot {
namespace {

// Operands come before the operator in a content stream: {1, 0.5, 0} with "rg" gives "1 0.5 0 rg"
// and a line feed.
std::string color_op(const RgbColor& color, std::string_view op) {
  std::string out;
  append_number(out, color.r);
  out += ' ';
  append_number(out, color.g);
  out += ' ';
  append_number(out, color.b);
  out += ' ';
  out += op;
  out += '\n';
  return out;
}

// Splits at Unicode white space, not just ASCII, so it steps by code point; next_code_point moves
// `pos` on, and the bytes from `start` to `pos` are copied unchanged.
std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    if (base::is_unicode_white_space(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      current.clear();
    } else {
      current.append(text.substr(start, pos - start));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// A decimal floating-point word: a sign, digits with at most one point, and an exponent. The
// standard library's readers also take hexadecimal ("0x10"), "inf" and "nan", which are no
// numbers of a content stream, so the word's form is checked before it is converted.
bool is_decimal_word(std::string_view word) {
  std::size_t at = 0;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
  bool digits = false;
  bool point = false;
  for (; at < word.size(); ++at) {
    const char c = word[at];
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed before an exponent: ".5" and "5." pass, "+" and "." do not.
  if (!digits) return false;
  if (at == word.size()) return true;
  if (word[at] != 'e' && word[at] != 'E') return false;
  ++at;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
  // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
  if (at == word.size()) return false;
  for (; at < word.size(); ++at)
    if (std::isdigit(static_cast<unsigned char>(word[at])) == 0) return false;
  return true;
}

std::optional<double> parse_decimal(std::string_view word) {
  if (!is_decimal_word(word)) return std::nullopt;
  // std::from_chars reads a leading minus but not a plus, so "+12" must be passed on as "12".
  if (word.front() == '+') word.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large gives an infinity, which the limits below bring back to 400 or 1; too small is 0.
    const bool tiny = word.find("e-") != std::string_view::npos || word.find("E-") != std::string_view::npos;
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return word.front() == '-' ? -magnitude : magnitude;
  }
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

// A missing entry or an empty array gives a default ColorRead, kept apart from Invalid (not an
// array, a non-number item, or a count other than 1, 3 or 4), because generate_appearance draws
// nothing for Invalid. Components are not clamped here.
ColorRead read_comment_color(const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return {};
  const cos::CosArray* array = value->as_array();
  if (array == nullptr) return {ColorRead::State::Invalid, {}};
  if (array->empty()) return {};
  const auto numbers = collect_numbers_strict(*array);
  if (!numbers) return {ColorRead::State::Invalid, {}};
  const auto& n = *numbers;
  switch (n.size()) {
    case 1: return {ColorRead::State::Color, {n[0], n[0], n[0]}};
    case 3: return {ColorRead::State::Color, {n[0], n[1], n[2]}};
    case 4:
      // Four numbers are CMYK, turned to RGB by scaling each complement by the complement of
      // black: [0 1 1 0.5] gives red 1 * 0.5 = 0.5 and green and blue 0.
      return {ColorRead::State::Color, {(1 - n[0]) * (1 - n[3]), (1 - n[1]) * (1 - n[3]), (1 - n[2]) * (1 - n[3])}};
    default: return {ColorRead::State::Invalid, {}};
  }
}

std::string fill_color_op(const RgbColor& color) {
  return color_op(color, "rg");
}
std::string stroke_color_op(const RgbColor& color) {
  return color_op(color, "RG");
}

// A numeric /W in /BS wins, then the third item of /Border, then 1. Negative widths become 0, so
// /Border [0 0 2] gives 2 and /W -3 gives 0.
double border_width(const cos::CosDictionary& dict) {
  if (const cos::CosObject* bs = dict.get("BS")) {
    if (const cos::CosDictionary* style = bs->dictionary_of()) {
      if (const cos::CosObject* w = style->get("W")) {
        if (const auto width = w->as_number()) return std::max(*width, 0.0);
      }
    }
  }
  if (const auto border = read_number_array(dict, "Border"); border && border->size() > 2)
    return std::max((*border)[2], 0.0);
  return 1;
}

// Empty unless the border style /S is D, so callers can append the result without checking. A /D
// of [4 2] gives "[4 2] 0 d".
std::string dash_op(const cos::CosDictionary& dict) {
  const cos::CosObject* bs = dict.get("BS");
  const cos::CosDictionary* style = bs != nullptr ? bs->dictionary_of() : nullptr;
  if (style == nullptr || style->get_name("S") != std::optional<std::string_view>("D")) return {};
  auto dashes = read_number_array(*style, "D");
  bool usable = dashes && !dashes->empty();
  if (usable)
    for (const double d : *dashes) usable = usable && !(d < 0);
  // A missing, empty, non-numeric or partly negative dash array is replaced whole by a single dash
  // length of 3.
  if (!usable) dashes = NumberList{3};
  std::string out = "[";
  for (std::size_t i = 0; i < dashes->size(); ++i) {
    if (i > 0) out += ' ';
    append_number(out, (*dashes)[i]);
  }
  out += "] 0 d\n";
  return out;
}

// Scans the /DA words for operators and reads the operands just before them; later operators
// override earlier ones. "/Helv 12 Tf 1 0 0 rg" gives size 12 and red. Whatever is missing or
// unreadable keeps the DefaultAppearance value.
DefaultAppearance parse_default_appearance(const cos::CosDictionary& dict) {
  std::string text;
  if (const cos::CosObject* da = dict.get("DA"); da != nullptr && da->as_string() != nullptr)
    text = base::utf8_lossy(da->as_string()->bytes);
  const auto words = split_white_space(text);
  DefaultAppearance result;
  // Starts at 1 because each operator handled here needs at least one word before it, which keeps
  // `i - 1` in range.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& op = words[i];
    if (op == "g") {
      if (const auto v = parse_decimal(words[i - 1])) result.color = {*v, *v, *v};
    } else if (op == "rg") {
      if (i >= 3) {
        const auto r = parse_decimal(words[i - 3]);
        const auto g = parse_decimal(words[i - 2]);
        const auto b = parse_decimal(words[i - 1]);
        // The colour is replaced only when all three operands parse, so it never mixes old and new
        // components.
        if (r && g && b) result.color = {*r, *g, *b};
      }
    } else if (op == "Tf") {
      if (const auto size = parse_decimal(words[i - 1]); size && *size > 0) result.font_size = *size;
    }
  }
  // Limits are applied once, after the scan, so they also cover infinities from parse_decimal: a
  // size of 1e999 becomes 400.
  result.font_size = std::min(result.font_size, 400.0);
  auto clamp01 = [](double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); };
  result.color = {clamp01(result.color.r), clamp01(result.color.g), clamp01(result.color.b)};
  return result;
}

// Gives 0, 90, 180 or 270, rounding down to a quarter turn: 100 becomes 90 and 450 becomes 90. A
// missing or non-integer entry counts as 0.
int picture_rotation(const cos::CosDictionary& dict) {
  std::int64_t value = 0;
  if (const cos::CosObject* rotate = dict.get("QZPictureRotate")) value = rotate->integer_value().value_or(0);
  std::int64_t angle = value % 360;
  // The remainder keeps the sign of the value in C++, so -90 stays -90 until a full turn is added,
  // giving 270.
  if (angle < 0) angle += 360;
  return static_cast<int>(angle - angle % 90);
}

// Draws four Bézier quarters from the rightmost point through top, left and bottom, then closes
// the path; the caller adds the painting operator. `k` places the control points at that fraction
// of each radius. For the box 0 0 100 50 the path starts at (100, 25), and its first control point
// is (100, 38.807).
std::string ellipse_path(double x0, double y0, double x1, double y1) {
  constexpr double k = 0.55228475;
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  const double rx = (x1 - x0) / 2;
  const double ry = (y1 - y0) / 2;
  std::string out;
  append_number(out, cx + rx);
  out += ' ';
  append_number(out, cy);
  out += " m\n";
  out += write_curve_to(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  out += write_curve_to(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  out += write_curve_to(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  out += write_curve_to(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
  out += "h\n";
  return out;
}

// `bbox` must be in the same coordinates as `content`, since a form's drawing is clipped to its
// /BBox. Each resource name the content uses, such as /GS0 or /Helv, must be in `resources`.
cos::CosObject make_appearance_stream(const std::array<double, 4>& bbox, std::string_view content,
                                      cos::CosDictionary resources) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Form"));
  dict.set("FormType", cos::CosObject(1));
  dict.set("BBox", cos::CosObject(cos::CosArray{cos::CosObject(bbox[0]), cos::CosObject(bbox[1]),
                                                cos::CosObject(bbox[2]), cos::CosObject(bbox[3])}));
  dict.set("Resources", cos::CosObject(std::move(resources)));
  const std::span<const std::uint8_t> bytes = base::byte_view(content);
  return cos::CosObject(cos::CosStream::new_flate(std::move(dict), bytes));
}

}  // namespace quirelet::annot
