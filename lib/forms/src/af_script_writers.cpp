// Scripts written for formats, ranges and calculations set in the field properties, in the
// form the recognisers read back.
#include <cstdint>
#include <type_traits>

#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/af_script.hpp"

namespace quirelet::forms {

namespace {

// \uXXXX: a UTF-16 unit has four hex digits, so the escape is always six characters.
void append_unit_escape(std::string& out, std::uint16_t unit) {
  out += "\\u";
  base::append_hex_byte(out, static_cast<std::uint8_t>(unit >> 8), base::HexCase::Upper);
  base::append_hex_byte(out, static_cast<std::uint8_t>(unit), base::HexCase::Upper);
}

// The order must match the positions af_parse_script reads. The fixed 0 fills the fourth place,
// which it ignores. Two decimals, styles 0 and 0 and a prepended "$" give: 2, 0, 0, 0, "$", true.
std::string number_arguments(const NumberFormat& f) {
  return std::to_string(f.decimals) + ", " + std::to_string(f.separator_style) + ", " +
         std::to_string(f.negative_style) + ", 0, " + js_string_literal(f.currency) + ", " +
         (f.currency_prepend ? "true" : "false");
}

}  // namespace

// The result is plain ASCII, and read_quoted reverses each escape used here. Single quotes need
// none, because the literal is in double quotes.
std::string js_string_literal(std::string_view text) {
  std::string out = "\"";
  base::for_each_code_point(text, [&](char32_t c) {
    switch (c) {
      // Each return leaves the callback for this character, so the raw character is not added
      // after its escape.
      case '\\': out += "\\\\"; return;
      case '"': out += "\\\""; return;
      case '\t': out += "\\t"; return;
      case '\n': out += "\\n"; return;
      case '\r': out += "\\r"; return;
      default: break;
    }
    if (c < 0x20 || c >= 0x7F) {
      if (c > 0xFFFF) {
        // Splits the 20 bits above 0x10000 into two surrogates: for 0x1F600, v is 0xF600, giving
        // D83D and DE00.
        const unsigned v = static_cast<unsigned>(c) - 0x10000;
        append_unit_escape(out, static_cast<std::uint16_t>(0xD800 + ((v >> 10) & 0x3FF)));
        append_unit_escape(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        append_unit_escape(out, static_cast<std::uint16_t>(c));
      }
      return;
    }
    out += static_cast<char>(c);
  });
  return out + "\"";
}

// Yields the display script and then the keystroke script, built from the same arguments.
std::optional<FormatScripts> format_scripts(const FieldFormat& format) {
  return std::visit(
      [](const auto& f) -> std::optional<FormatScripts> {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, NoFormat>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, NumberFormat>) {
          const std::string args = number_arguments(f);
          return FormatScripts{"AFNumber_Format(" + args + ");", "AFNumber_Keystroke(" + args + ");"};
        } else if constexpr (std::is_same_v<T, PercentFormat>) {
          const std::string args = std::to_string(f.decimals) + ", " + std::to_string(f.separator_style);
          return FormatScripts{"AFPercent_Format(" + args + ");", "AFPercent_Keystroke(" + args + ");"};
        } else if constexpr (std::is_same_v<T, DateFormat>) {
          // Writes the Ex form with the picture spelled out, so pictures outside kDatePictures
          // survive being read back.
          const std::string arg = js_string_literal(f.picture);
          return FormatScripts{"AFDate_FormatEx(" + arg + ");", "AFDate_KeystrokeEx(" + arg + ");"};
        } else if constexpr (std::is_same_v<T, TimeFormat>) {
          const std::string arg = js_string_literal(f.picture);
          return FormatScripts{"AFTime_FormatEx(" + arg + ");", "AFTime_KeystrokeEx(" + arg + ");"};
        } else if constexpr (std::is_same_v<T, SpecialFormat>) {
          const std::string arg = std::to_string(f.kind);
          return FormatScripts{"AFSpecial_Format(" + arg + ");", "AFSpecial_Keystroke(" + arg + ");"};
        } else {
          // The display script is empty, and af_parse_script finds the mask in the keystroke
          // script.
          return FormatScripts{"", "AFSpecial_KeystrokeEx(" + js_string_literal(f.mask) + ");"};
        }
      },
      format);
}

std::optional<std::string> range_validate_script(const std::optional<FieldRange>& range) {
  if (!range) return std::nullopt;
  // An absent bound still writes a 0 to keep the four arguments in place: a minimum of 5 alone
  // gives (true, 5, false, 0).
  auto bound = [](const std::optional<double>& value) {
    return std::string(value ? "true, " : "false, ") + (value ? shortest_number_text(*value) : "0");
  };
  return "AFRange_Validate(" + bound(range->min) + ", " + bound(range->max) + ");";
}

std::optional<std::string> calculation_script(const FieldCalculation& calculation) {
  if (const auto* fields = std::get_if<FieldsCalculation>(&calculation)) {
    std::string names;
    // Names go out as separate array elements. In one comma-separated string, a name containing a
    // comma would be split by split_name_list.
    for (std::size_t i = 0; i < fields->names.size(); ++i) {
      if (i > 0) names += ", ";
      names += js_string_literal(fields->names[i]);
    }
    return "AFSimple_Calculate(" + js_string_literal(calc_operation_code(fields->operation)) + ", new Array(" + names +
           "));";
  }
  // The notation sits inside a JavaScript comment, so a script engine passes over it and runs only
  // the assignment after it. af_parse_calculation finds the text again by its two markers and
  // trims the spaces around it.
  if (const auto* notation = std::get_if<NotationCalculation>(&calculation))
    return "/** BVCALC " + notation->text + " EVCALC **/ event.value = AFMakeNumber(0);";
  return std::nullopt;
}

}  // namespace quirelet::forms
