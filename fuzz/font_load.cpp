// Fuzz target for font loading: a font dictionary read from the input goes through
// RenderFont::load with a resolver that hands out the rest of the input as the program of every
// standard font but Helvetica, so font programs reach the font library too; the same bytes are
// also opened directly as a CFF program and as an OpenType file.
// Invariants: loading always gives a font (the built-in Helvetica stays available), a second
// load of the same dictionary gives the cached record, and the key of a loaded font is its
// dictionary's key (0 for the default font).
//
// Input layout:
//   byte 0   bits 0-1: face index for the OpenType attempt
//   the dictionary text up to the first NUL byte, then the program bytes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace {

using namespace quirelet;
using namespace quirelet::pdf_interpret;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void fuzz_programs(const base::SharedBytes& program, std::uint32_t face_index) {
  if (const auto cff = CffFontBlob::create(program)) {
    for (std::uint32_t glyph = 0; glyph < std::min<std::uint32_t>(cff->glyph_count(), 64); ++glyph) {
      (void)cff->glyph_name(glyph);
    }
    for (int code = 0; code < 256; ++code) (void)cff->builtin_glyph_for_code(static_cast<std::uint8_t>(code));
  }
  if (const auto opentype = OpenTypeFontBlob::create(program, face_index)) {
    const GlyphNameMap names = read_post_glyph_names(*opentype);
    for (const auto& [name, glyph] : names) check(!name.empty() || glyph < 65536);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const auto split = std::find(input.begin(), input.end(), std::uint8_t{0});
  const std::span<const std::uint8_t> dict_text(input.begin(), split);
  const base::SharedBytes program(
      std::vector<std::uint8_t>(split == input.end() ? input.end() : split + 1, input.end()));
  fuzz_programs(program, data[0] & 3);

  const auto dict = pdf_syntax::SyntaxReader(dict_text).read_dict(pdf_syntax::SyntaxContext::detached(false));
  if (!dict) return 0;
  const FontResolver fonts([&program](const FontQuery& query) -> std::optional<FontProgram> {
    const auto* standard = std::get_if<FontQuery::Standard>(&query.value);
    if (standard && standard->font == StandardFont::Helvetica) return default_font_resolver(query);
    return FontProgram{program, 0};
  });
  FontCache cache({0, 0});
  const auto first = RenderFont::load(cache, fonts, CMapResolver(), *dict);
  check(first.has_value());
  check(first->fallback ? first->cache_key == 0 : first->cache_key == font_dict_key(*dict));
  for (std::uint32_t code = 0; code < 256; ++code) {
    (void)first->advance_width(code);
    (void)first->vertical_origin(code);
  }
  const auto second = RenderFont::load(cache, fonts, CMapResolver(), *dict);
  check(second.has_value() && second->fallback == first->fallback);
  if (!first->fallback) check(second->kind == first->kind);
  return 0;
}
