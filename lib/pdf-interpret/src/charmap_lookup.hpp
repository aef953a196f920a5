#pragma once
// Queries of a font program's character maps through the font library. Each
// query holds the face's lock and leaves the face's selected character map as it found it.
#include <cstdint>
#include <optional>
#include <vector>

#include "freetype_face.hpp"
#include "quirelet/pdf-interpret/font_blob.hpp"

namespace quirelet::pdf_interpret {

// One usable 'cmap' record, in table order.
struct CharmapRecord {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  int index = 0;  // among the face's character maps
};

[[nodiscard]] std::vector<CharmapRecord> charmap_records(const FreeTypeFace& face);
// The glyph of `code` in the record's subtable; 0 for none.
[[nodiscard]] std::uint32_t charmap_glyph(const FreeTypeFace& face, int index, std::uint32_t code);
// The glyph of `c` in the library's choice of the best Unicode subtable; 0 for none.
[[nodiscard]] std::uint32_t unicode_glyph(const FreeTypeFace& face, char32_t c);
// Fills `by_glyph`, indexed by glyph id and all 0 on entry, with the lowest character that any
// of the program's Unicode subtables maps to each glyph (a standard one before a private-use one).
void unicode_by_glyph(const FreeTypeFace& face, std::vector<char32_t>& by_glyph);

}  // namespace quirelet::pdf_interpret
