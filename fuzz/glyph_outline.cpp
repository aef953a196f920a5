// Fuzz target for glyph lookup and outlines: the input's program bytes become the program of a
// font record of the shape byte 0 picks, and a few character codes go through glyph lookup,
// advances and outlines, as text showing asks for them; the first glyphs of the program are
// drawn directly as well.
// Invariants: no crash, every advance and every outline coordinate is finite.
//
// Input layout:
//   byte 0   bits 0-1: 0 Type 1 font with a CFF program, 1 Type 1 font with a Type 1 program,
//                      2 embedded TrueType font, 3 Type 0 font (OpenType, else CFF, else Type 1)
//            bit 2:    Nonsymbolic flag (TrueType) / vertical writing (Type 0)
//            bit 3:    base encoding WinAnsi instead of the program's own
//            bit 4:    an identity CIDToGIDMap of 256 entries (Type 0)
//   bytes 1-8  four character codes, 16 bits big-endian each
//   the rest   the font program
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"

namespace {

using namespace quirelet;
using namespace quirelet::pdf_interpret;

constexpr std::size_t kHeader = 9;
constexpr std::uint32_t kDirectGlyphs = 8;
// Name maps stay small: a program with many glyphs says nothing more about lookups.
constexpr std::uint32_t kNamedGlyphs = 512;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool finite(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

void check_path(const Path& path) {
  for (const PathElement& element : path) {
    std::visit(
        [](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, path_el::MoveTo> || std::is_same_v<E, path_el::LineTo>) {
            check(finite(e.p));
          } else if constexpr (std::is_same_v<E, path_el::QuadTo>) {
            check(finite(e.p1) && finite(e.p2));
          } else if constexpr (std::is_same_v<E, path_el::CurveTo>) {
            check(finite(e.p1) && finite(e.p2) && finite(e.p3));
          }
        },
        element);
  }
}

template <class Name>
GlyphNameMap names_of(std::uint32_t count, Name name) {
  GlyphNameMap names;
  for (std::uint32_t glyph = 0; glyph < std::min(count, kNamedGlyphs); ++glyph) {
    if (auto n = name(glyph)) names.try_emplace(std::move(*n), glyph);
  }
  return names;
}

SimpleEncoding encoding_of(std::uint8_t flags) {
  SimpleEncoding encoding;
  if (flags & 8) encoding.base = BaseEncoding::WinAnsi;
  return encoding;
}

std::optional<RenderFont> type1_cff(const base::SharedBytes& program, std::uint8_t flags) {
  auto blob = CffFontBlob::create(program);
  if (!blob) return std::nullopt;
  Type1Font::Cff cff;
  cff.glyph_ids = names_of(blob->glyph_count(), [&](std::uint32_t g) { return blob->glyph_name(g); });
  cff.encoding = encoding_of(flags);
  cff.standard_match = StandardFont::Helvetica;
  cff.blob = std::move(blob);
  auto font = std::make_shared<Type1Font>();
  font->program = std::move(cff);
  return RenderFont{false, std::move(font), 1};
}

std::optional<RenderFont> type1_program(const base::SharedBytes& program, std::uint8_t flags) {
  auto parsed = Type1Program::create(program);
  if (!parsed) return std::nullopt;
  Type1Font::Type1 type1;
  type1.glyph_ids = names_of(parsed->glyph_count(), [&](std::uint32_t g) { return parsed->glyph_name(g); });
  type1.encoding = encoding_of(flags);
  type1.standard_match = StandardFont::TimesRoman;
  type1.type1_program = std::move(parsed);
  auto font = std::make_shared<Type1Font>();
  font->program = std::move(type1);
  return RenderFont{false, std::move(font), 1};
}

std::optional<RenderFont> truetype(const base::SharedBytes& program, std::uint8_t flags) {
  auto blob = OpenTypeFontBlob::create(program, 0);
  if (!blob) return std::nullopt;
  TrueTypeFont::Embedded embedded;
  embedded.glyph_ids = read_post_glyph_names(*blob);
  embedded.encoding = encoding_of(flags);
  if (flags & 4) embedded.flags = 32;
  embedded.cff_charset_blob = blob->cff();
  embedded.blob = std::move(blob);
  auto font = std::make_shared<TrueTypeFont>();
  font->form = std::move(embedded);
  return RenderFont{false, std::move(font), 1};
}

std::optional<RenderFont> type0(const base::SharedBytes& program, std::uint8_t flags) {
  auto font = std::make_shared<Type0Font>();
  if (auto opentype = OpenTypeFontBlob::create(program, 0)) {
    font->program = std::move(opentype);
  } else if (auto cff = CffFontBlob::create(program)) {
    font->program = std::move(cff);
  } else if (auto type1 = Type1Program::create(program)) {
    font->program = std::move(type1);
  } else {
    return std::nullopt;
  }
  const WritingMode mode = (flags & 4) ? WritingMode::Vertical : WritingMode::Horizontal;
  font->encoding = std::make_shared<const CMap>(CMap::identity(mode));
  font->horizontal = mode == WritingMode::Horizontal;
  if (flags & 16) {
    Type0Font::CidToGid maps;
    for (std::uint16_t cid = 0; cid < 256; ++cid) {
      maps.cid_to_gid.emplace(cid, cid);
      maps.gid_to_cid.emplace(cid, cid);
    }
    font->cid_to_gid = std::move(maps);
  }
  return RenderFont{false, std::move(font), 1};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::uint8_t flags = data[0];
  const base::SharedBytes program(std::vector<std::uint8_t>(data + kHeader, data + size));
  std::optional<RenderFont> font;
  switch (flags & 3) {
    case 0: font = type1_cff(program, flags); break;
    case 1: font = type1_program(program, flags); break;
    case 2: font = truetype(program, flags); break;
    default: font = type0(program, flags); break;
  }
  if (!font) return 0;
  std::uint32_t first_code = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t code = static_cast<std::uint32_t>(data[1 + 2 * i]) << 8 | data[2 + 2 * i];
    if (i == 0) first_code = code;
    const std::uint32_t glyph = font->glyph_for_code(code);
    check(font->glyph_for_code(code) == glyph);  // lookups are stable, memos included
    check_path(font->glyph_outline(glyph, code));
    const auto advance = font->advance_width(code);
    check(std::isfinite(advance[0]) && std::isfinite(advance[1]));
  }
  for (std::uint32_t glyph = 0; glyph < kDirectGlyphs; ++glyph) check_path(font->glyph_outline(glyph, first_code));
  return 0;
}
