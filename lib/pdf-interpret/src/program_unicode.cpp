// A program's Unicode map read backwards (glyph to character), then its glyph names through the
// glyph list for the glyphs the map leaves out, as readers of such fonts do.
#include "program_unicode.hpp"

#include <algorithm>

#include "charmap_lookup.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"

namespace quirelet::pdf_interpret {
namespace {

// An sfnt face has at most 65,535 glyphs; the cap only guards against a face claiming more.
constexpr std::uint32_t kMaxGlyphs = 0x10000;

const FreeTypeFace* face_of(const Type0Font::Program& program) {
  switch (program.index()) {
    case 0: {
      const auto& blob = std::get<0>(program);
      return blob ? &blob->face() : nullptr;
    }
    case 1: {
      const auto& blob = std::get<1>(program);
      return blob && !blob->is_cid_keyed() ? &blob->face() : nullptr;
    }
    default: return nullptr;
  }
}

std::uint32_t glyph_count_of(const Type0Font::Program& program) {
  if (const auto* blob = std::get_if<0>(&program); blob && *blob) return (*blob)->glyph_count();
  if (const auto* blob = std::get_if<1>(&program); blob && *blob) return (*blob)->glyph_count();
  return 0;
}

}  // namespace

std::shared_ptr<const std::vector<char32_t>> read_program_unicode(const Type0Font::Program& program) {
  const FreeTypeFace* face = face_of(program);
  const std::uint32_t count = std::min(glyph_count_of(program), kMaxGlyphs);
  if (face == nullptr || count == 0) return nullptr;
  std::vector<char32_t> by_glyph(count, U'\0');
  unicode_by_glyph(*face, by_glyph);
  for (std::uint32_t glyph = 1; glyph < count; ++glyph) {
    if (by_glyph[glyph] != 0) continue;
    const auto name = face->glyph_name(glyph);
    if (!name) continue;
    if (const auto c = glyph_name_to_unicode(*name)) by_glyph[glyph] = *c;
  }
  by_glyph[0] = U'\0';  // .notdef stands for nothing, whatever a map claims
  if (std::ranges::all_of(by_glyph, [](char32_t c) { return c == 0; })) return nullptr;
  return std::make_shared<const std::vector<char32_t>>(std::move(by_glyph));
}

}  // namespace quirelet::pdf_interpret
