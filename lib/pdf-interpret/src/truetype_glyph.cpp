// Glyph lookup of embedded TrueType fonts. Symbolic fonts index their 'cmap' by the code
// (often in the 0xF000 private-use page); nonsymbolic ones by the Unicode value or Macintosh
// code of the code's glyph name. Results are remembered per code.
#include "charmap_lookup.hpp"
#include "font_flags.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Charmaps are tried in record order and the first nonzero glyph wins, glyph 0 meaning not found.
// In a Windows record code 0x41 is tried as 0x41, 0xF041, 0xF141 and 0xF241; in a plain one only
// as 0x41.
std::uint32_t symbolic_glyph(const FreeTypeFace& face, std::uint8_t code) {
  for (const CharmapRecord& record : charmap_records(face)) {
    const bool windows = record.platform == 3 && (record.encoding == 0 || record.encoding == 1);
    const bool plain = (record.platform == 0 || record.platform == 1) && record.encoding == 0;
    if (windows) {
      for (const std::uint32_t base : {0u, 0xF000u, 0xF100u, 0xF200u}) {
        if (const std::uint32_t glyph = charmap_glyph(face, record.index, base + code); glyph != 0) return glyph;
      }
    } else if (plain) {
      if (const std::uint32_t glyph = charmap_glyph(face, record.index, code); glyph != 0) return glyph;
    }
  }
  return 0;
}

// Several records may share a platform and encoding, so a miss moves on to the next. An absent
// value gives 0, which lets the caller pass on a name that has no mapping.
std::uint32_t first_record_glyph(const FreeTypeFace& face, std::uint16_t platform, std::uint16_t encoding,
                                 std::optional<std::uint32_t> value) {
  if (!value) return 0;
  for (const CharmapRecord& record : charmap_records(face)) {
    if (record.platform != platform || record.encoding != encoding) continue;
    if (const std::uint32_t glyph = charmap_glyph(face, record.index, *value); glyph != 0) return glyph;
  }
  return 0;
}

// Tries the Windows Unicode charmap (3, 1), then the Macintosh one (1, 0), then the names read
// from the font, and finally a glyph number spelled in the name itself. The last two steps also
// serve fonts without a cmap table.
std::uint32_t nonsymbolic_glyph(const TrueTypeFont::Embedded& font, const std::string& name) {
  const FreeTypeFace& face = font.blob->face();
  if (font.blob->table("cmap")) {
    const auto unicode = glyph_name_to_unicode(name);
    if (auto glyph = first_record_glyph(face, 3, 1, unicode ? std::optional<std::uint32_t>(*unicode) : std::nullopt)) {
      return glyph;
    }
    const auto mac = mac_code_for_glyph_name(name);
    if (auto glyph = first_record_glyph(face, 1, 0, mac ? std::optional<std::uint32_t>(*mac) : std::nullopt)) {
      return glyph;
    }
  }
  if (const auto found = font.glyph_ids.find(name); found != font.glyph_ids.end()) return found->second;
  return parse_g_glyph_name(name).value_or(0);
}

}  // namespace

// The differences win over the base encoding, and Standard encoding fills codes that the base
// leaves without a name.
std::optional<std::string> truetype_glyph_name(const TrueTypeFont::Embedded& font, std::uint8_t code) {
  if (const auto found = font.encoding.differences.find(code); found != font.encoding.differences.end()) {
    return found->second;
  }
  auto name = builtin_encoding_glyph_name(font.encoding.base, code);
  if (!name) name = builtin_encoding_glyph_name(BaseEncoding::Standard, code);
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::uint32_t truetype_glyph_for_code(const TrueTypeFont::Embedded& font, std::uint32_t code) {
  // Only the low byte counts, so code 0x141 shares the lookup and the remembered result of 0x41.
  const auto byte = static_cast<std::uint8_t>(code);
  if (const auto found = font.code_glyphs.find(byte); found != font.code_glyphs.end()) return found->second;
  std::uint32_t glyph = 0;
  if (font.cff_charset_blob) {
    const auto name = truetype_glyph_name(font, byte);
    glyph = name ? font.cff_charset_blob->glyph_for_name(*name).value_or(0) : 0;
  } else if (!font.blob) {
    return 0;
  } else if (!font.flags || (*font.flags & kNonsymbolicFlag) == 0) {
    glyph = symbolic_glyph(font.blob->face(), byte);
  } else {
    const auto name = truetype_glyph_name(font, byte);
    glyph = name ? nonsymbolic_glyph(font, *name) : 0;
  }
  // Misses are remembered too, so a code that maps to glyph 0 is not searched for again.
  font.code_glyphs.emplace(byte, glyph);
  return glyph;
}

}  // namespace quirelet::pdf_interpret
