#pragma once
// What every simple font (Type 1, TrueType, Type 3) reads the same way from its dictionary:
// the widths of its single-byte codes and its encoding; and the built-in encodings those
// dictionaries name, as code-to-glyph-name tables.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-syntax/dict.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxDict;

// Widths in glyph-space units of 1/1000 text space, as the PDF gives them.
struct SimpleFontWidths {
  // Empty, or exactly 256 entries (codes 0..255), each absent or a width.
  std::vector<std::optional<float>> widths;
  float missing_width = 0;

  // The entry of `code`; nothing when the table is empty or the entry is absent.
  [[nodiscard]] std::optional<float> width(std::uint8_t code) const noexcept {
    if (widths.size() != 256) return std::nullopt;
    return widths[code];
  }
};

// The values as the simple-font record names them; BuiltIn stands for "no base encoding named",
// where a bare optional would say the same.
enum class BaseEncoding : std::uint8_t { Standard, MacRoman, WinAnsi, MacExpert, BuiltIn };

struct SimpleEncoding {
  BaseEncoding base = BaseEncoding::BuiltIn;
  // Code to glyph name; names that are not UTF-8 are stored as "{non-ascii key}".
  std::map<std::uint8_t, std::string> differences;

  friend bool operator==(const SimpleEncoding&, const SimpleEncoding&) = default;
};

// FirstChar, LastChar and Widths of `dict`, MissingWidth from `missing_width_source` (the font
// descriptor, or the font dictionary itself for Type 3 fonts). Never fails.
[[nodiscard]] SimpleFontWidths read_simple_widths(const SyntaxDict& dict,
                                                  const std::optional<SyntaxDict>& missing_width_source);
// The Encoding entry of `dict`: a name, or a dictionary with BaseEncoding and Differences.
[[nodiscard]] SimpleEncoding read_simple_encoding(const SyntaxDict& dict);
// The value of `key` as a base-encoding name (exact): anything else, or no entry, is BuiltIn.
[[nodiscard]] BaseEncoding read_base_encoding(const SyntaxDict& dict, std::string_view key);

// The glyph name of `code` in a built-in encoding. Code 0 is ".notdef" for every base encoding;
// MacRoman fills its gaps from the Mac OS Roman additions, WinAnsi names its unused codes above
// 40 "bullet"; BuiltIn names nothing else.
[[nodiscard]] std::optional<std::string_view> builtin_encoding_glyph_name(BaseEncoding base,
                                                                          std::uint8_t code) noexcept;
// The built-in encodings of the fonts Symbol and ZapfDingbats.
[[nodiscard]] std::optional<std::string_view> symbol_encoding_glyph_name(std::uint8_t code) noexcept;
[[nodiscard]] std::optional<std::string_view> zapf_dingbats_encoding_glyph_name(std::uint8_t code) noexcept;
// The Macintosh code of a glyph name, for fonts with a Macintosh character map: the Mac OS
// Roman additions first (so "Euro" gives 219), then MacRomanEncoding ("nbspace" gives 202).
[[nodiscard]] std::optional<std::uint8_t> mac_code_for_glyph_name(std::string_view name) noexcept;

}  // namespace quirelet::pdf_interpret
