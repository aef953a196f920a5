// The Unicode text of a code for text extraction: the font's ToUnicode map first, then, for the
// codes it leaves out, the code's glyph name through the glyph list; for Type 0 fonts the
// collection's map by CID and the embedded program's own maps by glyph.
#include <string_view>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/glyph_advance.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"
#include "simple_glyph_names.hpp"
#include "unicode_fallback.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::optional<UnicodeText> mapped_text(const std::shared_ptr<const CMap>& map, std::uint32_t key) {
  if (!map) return std::nullopt;
  const auto text = map->lookup_unicode(key);
  if (!text) return std::nullopt;
  return text->to_u32string();
}

// A name the glyph list doesn't know may still be built of names it knows: a variant suffix
// ("a.sc", "fi.alt") or ligature parts joined by underscores ("f_f_i"). Every part must be known.
std::optional<UnicodeText> composed_name_text(std::string_view name) {
  if (name.find_first_of("._") == std::string_view::npos) return std::nullopt;
  name = name.substr(0, name.find('.'));
  if (name.empty()) return std::nullopt;
  UnicodeText text;
  while (true) {
    const auto cut = name.find('_');
    const auto c = glyph_name_to_unicode(name.substr(0, cut));
    if (!c) return std::nullopt;
    text.push_back(*c);
    if (cut == std::string_view::npos) return text;
    name.remove_prefix(cut + 1);
  }
}

// A name gives at most one character, even where the glyph list maps it to a ligature.
std::optional<UnicodeText> name_text(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  if (const auto c = glyph_name_to_unicode(*name)) return UnicodeText(1, *c);
  return composed_name_text(*name);
}

std::optional<std::string> owned(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string> type1_font_glyph_name(const Type1Font& font, std::uint8_t code) {
  switch (font.program.index()) {
    case 0: return cff_glyph_name(std::get<0>(font.program), code);
    case 1: return type1_glyph_name(std::get<1>(font.program), code);
    default: {
      const auto& record = std::get<2>(font.program);
      return record ? standard_glyph_name(*record, code) : std::nullopt;
    }
  }
}

std::optional<UnicodeText> type1_unicode(const Type1Font& font, std::uint32_t code) {
  // A map entry of U+0000 is a producer's placeholder; the glyph name knows better.
  if (auto text = mapped_text(font.to_unicode, code); text && *text != UnicodeText(1, U'\0')) return text;
  return name_text(type1_font_glyph_name(font, static_cast<std::uint8_t>(code)));
}

std::optional<UnicodeText> truetype_unicode(const TrueTypeFont& font, std::uint32_t code) {
  if (auto text = mapped_text(font.to_unicode, code)) return text;
  const auto byte = static_cast<std::uint8_t>(code);
  if (const auto* embedded = std::get_if<TrueTypeFont::Embedded>(&font.form)) {
    return name_text(truetype_glyph_name(*embedded, byte));
  }
  const auto& record = std::get<1>(font.form);
  return record ? name_text(standard_glyph_name(*record, byte)) : std::nullopt;
}

// A CID that is a character: a Unicode scalar value, neither a control character nor a
// noncharacter of the plane.
std::optional<UnicodeText> cid_character(std::optional<std::uint32_t> cid) {
  if (!cid || *cid < 0x20 || (*cid >= 0x7F && *cid < 0xA0) || (*cid >= 0xD800 && *cid <= 0xDFFF) ||
      (*cid & 0xFFFE) == 0xFFFE || *cid > 0x10FFFF) {
    return std::nullopt;
  }
  return UnicodeText(1, static_cast<char32_t>(*cid));
}

std::optional<UnicodeText> type0_unicode(const Type0Font& font, std::uint32_t code) {
  if (font.to_unicode) {
    const std::uint32_t key = font.unicode_from_collection ? type0_cid_for_code(font, code).value_or(0) : code;
    if (auto text = mapped_text(font.to_unicode, key)) return text;
  }
  if (font.unicode_fallback) {
    return font.unicode_fallback->text(type0_cid_for_code(font, code), type0_glyph_for_code(font, code));
  }
  if (font.cids_are_characters) return cid_character(type0_cid_for_code(font, code));
  if (!font.program_unicode) return std::nullopt;
  return program_glyph_text(font.program_unicode.get(), type0_glyph_for_code(font, code));
}

}  // namespace

std::optional<UnicodeText> glyph_unicode(const RenderFont& font, std::uint32_t code) {
  switch (font.font_kind()) {
    case FontKind::Type1: {
      const auto& record = std::get<0>(font.kind);
      return record ? type1_unicode(*record, code) : std::nullopt;
    }
    case FontKind::TrueType: {
      const auto& record = std::get<1>(font.kind);
      return record ? truetype_unicode(*record, code) : std::nullopt;
    }
    case FontKind::Type0: {
      const auto& record = std::get<2>(font.kind);
      return record ? type0_unicode(*record, code) : std::nullopt;
    }
    case FontKind::Type3: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<UnicodeText> type3_glyph_unicode(const Type3Font& font, std::uint32_t code) {
  if (auto text = mapped_text(font.to_unicode, code)) return text;
  if (code > 255) return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(code);
  std::optional<std::string> name;
  if (const auto found = font.differences.find(byte); found != font.differences.end()) {
    name = found->second;
  } else {
    name = owned(builtin_encoding_glyph_name(font.base_encoding, byte));
  }
  if (auto text = name_text(name)) return text;
  if (code >= 32 && code <= 126) return UnicodeText(1, static_cast<char32_t>(code));
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
