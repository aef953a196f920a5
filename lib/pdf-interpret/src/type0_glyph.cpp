// Glyph lookup of Type 0 fonts: code to CID through the encoding CMap, then for a substitute
// program the Unicode character of the code, else CID to glyph.
#include "charmap_lookup.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

namespace quirelet::pdf_interpret {
namespace {

bool is_scalar_value(std::uint32_t value) noexcept {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The one character a substitute program should draw for `key`: a ToUnicode text of exactly
// one character, else the first mapped number that is a Unicode scalar value.
std::optional<char32_t> unicode_for_key(const CMap& to_unicode, std::uint32_t key) {
  if (const auto text = to_unicode.lookup_unicode(key)) return text->single();
  for (std::size_t length = 1; length <= CMap::kMaxCodeLength; ++length) {
    if (const auto value = to_unicode.lookup_cid(key, length); value && is_scalar_value(*value)) {
      return static_cast<char32_t>(*value);
    }
  }
  return std::nullopt;
}

std::uint32_t glyph_for_character(const Type0Font::Program& program, char32_t c) {
  switch (program.index()) {
    case 0: {
      const auto& blob = std::get<0>(program);
      return blob ? unicode_glyph(blob->face(), c) : 0;
    }
    case 1: {
      const auto& blob = std::get<1>(program);
      const auto name = glyph_list_name(c);
      if (!blob || !name) return 0;
      return blob->glyph_for_name(*name).value_or(0);
    }
    default: return 0;
  }
}

std::uint32_t mapped_glyph(const std::optional<Type0Font::CidToGid>& maps, std::uint32_t cid) {
  const auto low = static_cast<std::uint16_t>(cid & 0xFFFF);
  if (!maps) return low;
  const auto found = maps->cid_to_gid.find(low);
  return found != maps->cid_to_gid.end() ? found->second : 0;
}

std::uint32_t cid_glyph(const Type0Font& font, std::uint32_t cid) {
  if (const auto* cff = std::get_if<1>(&font.program); cff && *cff && (*cff)->is_cid_keyed()) {
    // A CIDToGIDMap next to a CID-keyed program is taken at its word, as for the other
    // program kinds: the producer wrote it to say which glyph draws each CID.
    if (font.cid_to_gid) return mapped_glyph(font.cid_to_gid, cid);
    return (*cff)->glyph_for_cid(cid).value_or(0);
  }
  if (font.program.index() == 2) return cid;
  return mapped_glyph(font.cid_to_gid, cid);
}

}  // namespace

std::optional<std::uint32_t> type0_cid_for_code(const Type0Font& font, std::uint32_t code) {
  if (!font.encoding) return std::nullopt;
  return font.encoding->lookup_cid(code);
}

std::uint32_t type0_glyph_for_code(const Type0Font& font, std::uint32_t code) {
  const auto cid = type0_cid_for_code(font, code);
  if (!cid) return 0;
  if (font.substituted && font.to_unicode) {
    const std::uint32_t key = font.unicode_from_collection ? *cid : code;
    if (const auto c = unicode_for_key(*font.to_unicode, key)) {
      if (const std::uint32_t glyph = glyph_for_character(font.program, *c); glyph != 0) return glyph;
    }
  }
  return cid_glyph(font, *cid);
}

}  // namespace quirelet::pdf_interpret
