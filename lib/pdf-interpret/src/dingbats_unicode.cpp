// The characters of the ZapfDingbats glyphs. Their names (a1 to a191) are not in the glyph list:
// without these, a check mark or a ballot box written in the font reads as nothing.
#include <array>
#include <cstdint>

#include "quirelet/pdf-interpret/font_encoding.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Runs of codes of the font's built-in encoding whose characters follow one another: from
// `first` to `last`, the character `value` and on.
struct DingbatsRun {
  std::uint8_t first;
  std::uint8_t last;
  char32_t value;
};

constexpr std::array<DingbatsRun, 34> kRuns{{
    {0x21, 0x24, U'\u2701'}, {0x25, 0x25, U'\u260E'}, {0x26, 0x29, U'\u2706'}, {0x2A, 0x2A, U'\u261B'},
    {0x2B, 0x2B, U'\u261E'}, {0x2C, 0x47, U'\u270C'}, {0x48, 0x48, U'\u2605'}, {0x49, 0x6B, U'\u2729'},
    {0x6C, 0x6C, U'\u25CF'}, {0x6D, 0x6D, U'\u274D'}, {0x6E, 0x6E, U'\u25A0'}, {0x6F, 0x72, U'\u274F'},
    {0x73, 0x73, U'\u25B2'}, {0x74, 0x74, U'\u25BC'}, {0x75, 0x75, U'\u25C6'}, {0x76, 0x76, U'\u2756'},
    {0x77, 0x77, U'\u25D7'}, {0x78, 0x7E, U'\u2758'}, {0x80, 0x8D, U'\u2768'}, {0xA1, 0xA7, U'\u2761'},
    {0xA8, 0xA8, U'\u2663'}, {0xA9, 0xA9, U'\u2666'}, {0xAA, 0xAA, U'\u2665'}, {0xAB, 0xAB, U'\u2660'},
    {0xAC, 0xB5, U'\u2460'}, {0xB6, 0xBF, U'\u2776'}, {0xC0, 0xC9, U'\u2780'}, {0xCA, 0xD3, U'\u278A'},
    {0xD4, 0xD4, U'\u2794'}, {0xD5, 0xD5, U'\u2192'}, {0xD6, 0xD7, U'\u2194'}, {0xD8, 0xDF, U'\u2798'},
    {0xE0, 0xEF, U'\u27A0'}, {0xF1, 0xFE, U'\u27B1'},
}};

std::optional<char32_t> code_character(std::uint8_t code) noexcept {
  for (const DingbatsRun& run : kRuns) {
    if (code >= run.first && code <= run.last) return run.value + (code - run.first);
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> dingbats_glyph_unicode(std::string_view name) noexcept {
  // Only a-names: "space" is the glyph list's.
  if (name.size() < 2 || name[0] != 'a' || name[1] < '1' || name[1] > '9') return std::nullopt;
  for (int code = 0x21; code < 0xFF; ++code) {
    if (zapf_dingbats_encoding_glyph_name(static_cast<std::uint8_t>(code)) == name)
      return code_character(static_cast<std::uint8_t>(code));
  }
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
