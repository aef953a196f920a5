/*
 * Writes text for PDF fonts that use a predefined Unicode CMap, and measures and wraps it for East
 * Asian faces. unicode_cmap_form reads the encoding form out of the CMap's name, and
 * encode_unicode_cmap_text produces bytes in that form. The same optional form tells
 * wrap_text_lines_cjk whether to measure with cjk_text_width or leave wrap_text_lines to its
 * default.
 */
#include "quirelet/fonts/unicode_cmap_text.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::fonts {
namespace {

// Puts out the unit's high byte first, as these CMaps expect: 0xD83D in two bytes becomes D8, then
// 3D.
void put_unit(std::vector<std::uint8_t>& out, std::uint32_t unit, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(unit >> shift));
}

// Shares no code point with the table in wide(), so the order in which the two are asked does not
// matter.
bool half_width(char32_t c) {
  return (c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE);
}

bool wide(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  for (const Range& range : kWide)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

}  // namespace

// Accepts horizontal CMaps only: a name ending in "-V" gives nullopt.
std::optional<UnicodeCmapForm> unicode_cmap_form(std::string_view name) {
  if (!base::is_valid_utf8(base::byte_view(name)) || name.size() < 3 || !name.starts_with("Uni") ||
      !name.ends_with("-H"))
    return std::nullopt;
  // Compares whole parts between dashes. "UniJIS-UTF16-H" is split into "UniJIS", then "UTF16",
  // which matches.
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = name.find('-', start);
    const std::string_view part = name.substr(start, dash == std::string_view::npos ? name.npos : dash - start);
    if (part == "UCS2") return UnicodeCmapForm::Ucs2;
    if (part == "UTF16") return UnicodeCmapForm::Utf16;
    if (part == "UTF8") return UnicodeCmapForm::Utf8;
    if (part == "UTF32") return UnicodeCmapForm::Utf32;
    // The last part has been compared by now, so a name such as "UniCNS-H", which states no form,
    // ends here.
    if (dash == std::string_view::npos) return std::nullopt;
    start = dash + 1;
  }
}

std::vector<std::uint8_t> encode_unicode_cmap_text(std::string_view text, UnicodeCmapForm form) {
  std::vector<std::uint8_t> out;
  base::for_each_code_point(text, [&](char32_t c) {
    // Tabs are encoded as spaces in every form.
    if (c == '\t') c = ' ';
    const auto value = static_cast<std::uint32_t>(c);
    switch (form) {
      // UCS-2 has no surrogates, so a character above U+FFFF becomes a question mark, 00 3F.
      case UnicodeCmapForm::Ucs2: put_unit(out, value <= 0xFFFF ? value : std::uint32_t{'?'}, 2); break;
      case UnicodeCmapForm::Utf16:
        if (value <= 0xFFFF) {
          put_unit(out, value, 2);
        } else {
          put_unit(out, 0xD800 + ((value - 0x10000) >> 10), 2);
          put_unit(out, 0xDC00 + ((value - 0x10000) & 0x3FF), 2);
        }
        break;
      case UnicodeCmapForm::Utf8: {
        std::string bytes;
        base::append_utf8(bytes, c);
        out.insert(out.end(), bytes.begin(), bytes.end());
        break;
      }
      case UnicodeCmapForm::Utf32: put_unit(out, value, 4); break;
    }
  });
  return out;
}

// Wide characters count as a full em and half-width ones as half: at size 10, one kanji and one
// half-width katakana measure 15. Everything else is measured one character at a time with the
// standard font.
double cjk_text_width(std::string_view text, double font_size) {
  double width = 0;
  base::for_each_code_point(text, [&](char32_t c) {
    if (half_width(c)) {
      width += font_size / 2;
    } else if (wide(c)) {
      width += font_size;
    } else {
      std::string one;
      base::append_utf8(one, c);
      width += standard_font_text_width(one, font_size);
    }
  });
  return width;
}

std::vector<std::string> wrap_text_lines_cjk(std::string_view text, double font_size, double max_width,
                                             std::optional<UnicodeCmapForm> form) {
  // Only the presence of a form matters here; which form it is does not change the widths.
  if (!form) return wrap_text_lines(text, font_size, max_width);
  return wrap_text_lines(text, font_size, max_width, cjk_text_width);
}

}  // namespace quirelet::fonts
