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

}  // namespace quirelet::pdf_interpret
