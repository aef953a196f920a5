#include "charmap_lookup.hpp"

#include <mutex>

namespace quirelet::pdf_interpret {
namespace {

// Restores the face's selected character map when a query ends.
class SelectedCharmap {
 public:
  explicit SelectedCharmap(FT_Face face) : face_(face), saved_(face->charmap) {}
  ~SelectedCharmap() {
    if (saved_) FT_Set_Charmap(face_, saved_);
  }
  SelectedCharmap(const SelectedCharmap&) = delete;
  SelectedCharmap& operator=(const SelectedCharmap&) = delete;

 private:
  FT_Face face_;
  FT_CharMap saved_;
};

}  // namespace

std::vector<CharmapRecord> charmap_records(const FreeTypeFace& face) {
  const std::lock_guard lock(face.mutex());
  const FT_Face ft = face.get();
  std::vector<CharmapRecord> records;
  for (int i = 0; ft && i < ft->num_charmaps; ++i) {
    records.push_back({ft->charmaps[i]->platform_id, ft->charmaps[i]->encoding_id, i});
  }
  return records;
}

std::uint32_t charmap_glyph(const FreeTypeFace& face, int index, std::uint32_t code) {
  const std::lock_guard lock(face.mutex());
  const FT_Face ft = face.get();
  if (!ft || index < 0 || index >= ft->num_charmaps) return 0;
  const SelectedCharmap restore(ft);
  if (FT_Set_Charmap(ft, ft->charmaps[index]) != 0) return 0;
  return static_cast<std::uint32_t>(FT_Get_Char_Index(ft, code));
}

std::uint32_t unicode_glyph(const FreeTypeFace& face, char32_t c) {
  const std::lock_guard lock(face.mutex());
  const FT_Face ft = face.get();
  if (!ft) return 0;
  const SelectedCharmap restore(ft);
  if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) return 0;
  return static_cast<std::uint32_t>(FT_Get_Char_Index(ft, c));
}

void unicode_by_glyph(const FreeTypeFace& face, std::vector<char32_t>& by_glyph) {
  const std::lock_guard lock(face.mutex());
  const FT_Face ft = face.get();
  if (!ft) return;
  const SelectedCharmap restore(ft);
  const auto private_use = [](char32_t c) { return c >= 0xE000 && c <= 0xF8FF; };
  // Of several characters drawn by one glyph (a space and a no-break space, a unified and a
  // compatibility ideograph) the lowest stays; a private-use alias (U+F001 beside U+FB01 for a
  // ligature) gives way to a standard character.
  const auto better = [&](char32_t c, char32_t slot) {
    if (slot == 0) return true;
    if (private_use(slot) != private_use(c)) return private_use(slot);
    return c < slot;
  };
  // Every Unicode subtable (3,1; 3,10; 0,x) counts: a subset's tables need not agree, and a
  // glyph missing from one may be in another.
  for (int i = 0; i < ft->num_charmaps; ++i) {
    if (ft->charmaps[i]->encoding != FT_ENCODING_UNICODE || FT_Set_Charmap(ft, ft->charmaps[i]) != 0) continue;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(ft, &glyph); glyph != 0; c = FT_Get_Next_Char(ft, c, &glyph)) {
      if (glyph >= by_glyph.size() || c > 0x10FFFF) continue;
      char32_t& slot = by_glyph[glyph];
      if (better(static_cast<char32_t>(c), slot)) slot = static_cast<char32_t>(c);
    }
  }
}

}  // namespace quirelet::pdf_interpret
