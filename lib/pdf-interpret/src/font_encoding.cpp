/*
 * Reads a simple font's widths and encoding out of its dictionary and answers glyph names for
 * codes from the built-in tables. read_simple_encoding gathers a base encoding and a map of
 * differences but does not merge them; builtin_encoding_glyph_name knows only the base, so a
 * caller has to apply the differences itself. Absent entries give empty or default results, and no
 * state is kept between calls.
 */
#include "quirelet/pdf-interpret/font_encoding.hpp"

#include <algorithm>
#include <cstdint>

#include "array_walk.hpp"
#include "builtin_tables.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::optional<std::string_view> table_name(CodeTable table, std::uint8_t code) noexcept {
  const std::string_view name = code_table_name(table, code);
  // An empty table entry becomes nothing, which lets the MacRoman and WinAnsi cases below notice a
  // gap and go on to their next choice.
  if (name.empty()) return std::nullopt;
  return name;
}

// The Differences array: a current code set by numbers and advanced by each name.
std::map<std::uint8_t, std::string> read_differences(const SyntaxDict& encoding) {
  std::map<std::uint8_t, std::string> differences;
  const auto array = encoding.get_array("Differences");
  if (!array) return differences;
  auto iter = array->iter();
  std::int64_t code = 0;
  while (const auto element = next_element(iter)) {
    if (const auto* number = element->as_number()) {
      // With [39 /a /b 200 /c] the map gets 39 a, 40 b and 200 c. Names before the first number
      // count from 0.
      code = number->as_i64();
    } else if (const auto* name = element->as_name()) {
      // The range is tested before the cast, as 256 would otherwise wrap to code 0. A name out of
      // range is dropped but still advances the code.
      if (code >= 0 && code <= 255)
        differences.insert_or_assign(static_cast<std::uint8_t>(code), std::string(name->as_str()));
      if (code < INT64_MAX) ++code;
    }
  }
  return differences;
}

}  // namespace

SimpleFontWidths read_simple_widths(const SyntaxDict& dict, const std::optional<SyntaxDict>& missing_width_source) {
  SimpleFontWidths result;
  if (missing_width_source) result.missing_width = missing_width_source->get_f32("MissingWidth").value_or(0);
  const auto first = dict.get_usize("FirstChar");
  const auto last = dict.get_usize("LastChar");
  const auto widths = dict.get_array("Widths");
  if (!first || !last || !widths) return result;
  // The list is either empty, when one of the three entries is missing, or exactly 256 slots long.
  result.widths.assign(256, std::nullopt);
  auto iter = widths->iter();
  // The cap keeps the index inside the 256 slots; a FirstChar above it skips the loop.
  const std::size_t end = std::min<std::size_t>(*last, 255);
  for (std::size_t code = *first; code <= end; ++code) {
    const auto element = next_element(iter);
    if (!element) break;
    // An element that is not a number uses up its code and leaves the slot empty: FirstChar 32
    // with [250 /x 400] sets 32 and 34 only.
    if (const auto* number = element->as_number()) result.widths[code] = static_cast<float>(number->as_f64());
  }
  return result;
}

BaseEncoding read_base_encoding(const SyntaxDict& dict, std::string_view key) {
  const auto name = dict.get_name(key);
  if (!name) return BaseEncoding::BuiltIn;
  if (*name == std::string_view("StandardEncoding")) return BaseEncoding::Standard;
  if (*name == std::string_view("MacRomanEncoding")) return BaseEncoding::MacRoman;
  if (*name == std::string_view("WinAnsiEncoding")) return BaseEncoding::WinAnsi;
  if (*name == std::string_view("MacExpertEncoding")) return BaseEncoding::MacExpert;
  return BaseEncoding::BuiltIn;
}

SimpleEncoding read_simple_encoding(const SyntaxDict& dict) {
  SimpleEncoding encoding;
  if (const auto entry = dict.get_dict("Encoding")) {
    encoding.differences = read_differences(*entry);
    encoding.base = read_base_encoding(*entry, "BaseEncoding");
  } else {
    encoding.base = read_base_encoding(dict, "Encoding");
  }
  return encoding;
}

std::optional<std::string_view> builtin_encoding_glyph_name(BaseEncoding base, std::uint8_t code) noexcept {
  if (code == 0) return ".notdef";
  switch (base) {
    case BaseEncoding::Standard: return table_name(CodeTable::Standard, code);
    case BaseEncoding::MacRoman: {
      // The supplement is asked only for codes that MacRoman leaves empty.
      if (const auto name = table_name(CodeTable::MacRoman, code)) return name;
      return table_name(CodeTable::MacRomanSupplement, code);
    }
    case BaseEncoding::WinAnsi: {
      if (const auto name = table_name(CodeTable::WinAnsi, code)) return name;
      if (code > 40) return "bullet";
      return std::nullopt;
    }
    case BaseEncoding::MacExpert: return table_name(CodeTable::MacExpert, code);
    case BaseEncoding::BuiltIn: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string_view> symbol_encoding_glyph_name(std::uint8_t code) noexcept {
  return table_name(CodeTable::Symbol, code);
}

std::optional<std::string_view> zapf_dingbats_encoding_glyph_name(std::uint8_t code) noexcept {
  return table_name(CodeTable::ZapfDingbats, code);
}

std::optional<std::uint8_t> mac_code_for_glyph_name(std::string_view name) noexcept {
  if (name.empty()) return std::nullopt;  // the tables mark unused codes with empty names
  // The supplement is searched first, so its code wins for a name in both tables; within a table
  // the lowest code wins.
  for (const CodeTable table : {CodeTable::MacRomanSupplement, CodeTable::MacRoman}) {
    for (int code = 0; code < 256; ++code) {
      if (code_table_name(table, static_cast<std::uint8_t>(code)) == name) return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
