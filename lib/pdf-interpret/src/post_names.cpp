// Glyph names of TrueType 'post' tables: version 1.0 names the standard Macintosh glyphs,
// version 2.0 indexes them and its own Pascal strings.
#include <string_view>

#include "quirelet/pdf-interpret/font_blob.hpp"
#include "sfnt_tables.hpp"

namespace quirelet::pdf_interpret {

// Each string is a length byte followed by that many characters: 3, a, b, c gives "abc" and moves
// on by 4.
PostGlyphNames read_pascal_strings(std::span<const std::uint8_t> data) {
  PostGlyphNames strings;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t length = data[at];
    // The length byte itself takes one of the remaining bytes, so the length must be smaller than
    // what is left. A string cut short ends the reading, and those before it are kept.
    if (length >= data.size() - at) break;
    const auto text = data.subspan(at + 1, length);
    bool ascii = true;
    for (const std::uint8_t byte : text) ascii = ascii && byte < 0x80;
    if (ascii) {
      strings.emplace_back(std::string(text.begin(), text.end()));
    } else {
      // An empty slot holds the place, because glyphs refer to strings by position and dropping
      // one would shift all later names.
      strings.emplace_back(std::nullopt);
    }
    at += 1 + length;
  }
  return strings;
}

GlyphNameMap read_post_glyph_names(const OpenTypeFontBlob& blob) {
  GlyphNameMap names;
  const auto post = blob.table("post");
  if (!post || post->size() < 32) return names;
  const std::uint16_t major = read_u16be(*post, 0);
  // The top four bits hold the first minor digit, so version 2.5, stored as 0x00025000, gives 5
  // and is not read as 2.0.
  const std::uint16_t minor_high = read_u16be(*post, 2) >> 12;
  const auto mac = mac_glyph_names();
  if (major == 1 && minor_high == 0) {
    for (std::uint32_t glyph = 0; glyph < mac.size(); ++glyph) names.insert_or_assign(std::string(mac[glyph]), glyph);
    return names;
  }
  if (major != 2 || minor_high != 0 || post->size() < 34) return names;
  const std::size_t count = read_u16be(*post, 32);
  const std::size_t index_end = 34 + 2 * count;
  if (count == 0 || index_end >= post->size()) return names;
  const auto custom = read_pascal_strings(post->subspan(index_end));
  for (std::uint32_t glyph = 0; glyph < count; ++glyph) {
    const std::size_t index = read_u16be(*post, 34 + 2 * std::size_t{glyph});
    if (index < mac.size()) {
      // When two glyphs carry the same name, the later one replaces the earlier.
      names.insert_or_assign(std::string(mac[index]), glyph);
    } else if (index - mac.size() < custom.size() && custom[index - mac.size()]) {
      // Indices past the standard names count into the table's own strings: with 258 standard
      // names, index 260 means string 2. Unreadable or absent strings leave the glyph unnamed.
      names.insert_or_assign(*custom[index - mac.size()], glyph);
    }
  }
  return names;
}

}  // namespace quirelet::pdf_interpret
