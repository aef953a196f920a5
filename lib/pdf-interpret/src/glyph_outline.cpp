// Glyph outlines of every outline font, each drawn by its program's reader in a 1000-unit em.
// Substitute programs are stretched horizontally so that their glyphs fill the widths the
// document lays the text out with.
#include "quirelet/base/overloaded.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/glyph_advance.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Scales about x = 0, the glyph origin, and leaves y alone. Control points move along with end
// points, so curves keep their form relative to the outline.
void scale_x(Path& path, double factor) {
  const auto scale = [factor](Point& p) { p.x *= factor; };
  for (auto& element : path) {
    std::visit(base::Overloaded{
                   [&](path_el::MoveTo& e) { scale(e.p); },
                   [&](path_el::LineTo& e) { scale(e.p); },
                   [&](path_el::QuadTo& e) { scale(e.p1), scale(e.p2); },
                   [&](path_el::CurveTo& e) { scale(e.p1), scale(e.p2), scale(e.p3); },
                   [](path_el::ClosePath&) {},
               },
               element);
  }
}

// Stretches by expected / actual unless the glyph already has the expected width or no width.
void stretch(Path& path, float actual, float expected) {
  // The zero test also keeps the division below defined. With actual 500 and expected 600 the
  // factor is 1.2, and a point at x = 250 moves to about 300.
  if (actual == 0 || actual == expected) return;
  scale_x(path, static_cast<double>(expected / actual));
}

// The glyph selects the outline, while the code is needed to find the CID whose width the document
// gives. Only substituted OpenType programs are stretched; the other two kinds are drawn as they
// are.
Path type0_outline(const Type0Font& font, std::uint32_t glyph, std::uint32_t code) {
  return std::visit(base::Overloaded{
                        [&](const std::shared_ptr<const OpenTypeFontBlob>& blob) {
                          if (!blob) return Path{};
                          Path path = blob->glyph_outline(glyph);
                          if (!font.substituted || !font.encoding) return path;
                          const auto cid = font.encoding->lookup_cid(code);
                          const auto advance = blob->advance_width(glyph);
                          if (!cid || !advance) return path;
                          const auto width = font.widths.find(*cid);
                          // A CID without an entry of its own keeps the program's natural width;
                          // the font's default width is not applied here. A width of 1000 over an
                          // advance of 500 doubles the outline.
                          if (width == font.widths.end() || *advance == 0 || width->second == *advance) return path;
                          scale_x(path, static_cast<double>(width->second) / static_cast<double>(*advance));
                          return path;
                        },
                        [glyph](const std::shared_ptr<const CffFontBlob>& blob) {
                          return blob ? blob->glyph_outline(glyph) : Path{};
                        },
                        [glyph](const std::shared_ptr<const Type1Program>& program) {
                          return program ? program->glyph_outline(glyph) : Path{};
                        },
                    },
                    font.program);
}

}  // namespace

Path StandardFontRecord::glyph_outline(std::uint32_t glyph) const {
  if (glyph == 0) return {};
  const auto* open_type = std::get_if<OpenTypeProgram>(&program);
  Path path;
  if (open_type) {
    if (open_type->blob) path = open_type->blob->glyph_outline(glyph);
  } else if (const auto& cff = std::get<std::shared_ptr<const CffFontBlob>>(program)) {
    path = cff->glyph_outline(glyph);
  }
  // The caller passes no code, so the one recorded for this glyph is used to find its widths. A
  // glyph with no recorded code is returned unstretched.
  const auto found = glyph_codes.find(glyph);
  if (found == glyph_codes.end()) return path;
  const std::uint8_t code = found->second;
  std::optional<float> actual;
  if (open_type && open_type->blob) actual = open_type->blob->advance_width(glyph);
  // A CFF program isn't asked for its advance, so the standard font's width for the code stands
  // in, as it does when the OpenType program has none.
  if (!actual) actual = standard_glyph_width(*this, code);
  if (!actual) return path;
  std::optional<float> expected;
  // A substitute is fitted to the document's width table, and an empty entry there means no
  // stretching. Otherwise the standard metrics are the target; for a CFF program both widths then
  // come from the same lookup, so stretch changes nothing.
  if (substituted) {
    if (widths.size() == 256) expected = widths[code];
  } else {
    expected = standard_glyph_width(*this, code);
  }
  if (expected) stretch(path, *actual, *expected);
  return path;
}

// The code matters only to composite fonts. Type 3 glyphs are drawn by content streams rather than
// outlines, so they give an empty path. Unlike glyph_for_code, this expects the font held in
// `kind` to be non-null, along with the program or record inside a simple font.
Path RenderFont::glyph_outline(std::uint32_t glyph, std::uint32_t code) const {
  return std::visit(
      base::Overloaded{
          [glyph](const std::shared_ptr<Type1Font>& font) {
            return std::visit(
                base::Overloaded{
                    [glyph](const Type1Font::Cff& p) { return p.blob->glyph_outline(glyph); },
                    [glyph](const Type1Font::Type1& p) { return p.type1_program->glyph_outline(glyph); },
                    [glyph](const std::shared_ptr<StandardFontRecord>& record) { return record->glyph_outline(glyph); },
                },
                font->program);
          },
          [glyph](const std::shared_ptr<TrueTypeFont>& font) {
            return std::visit(
                base::Overloaded{
                    [glyph](const TrueTypeFont::Embedded& e) { return e.blob->glyph_outline(glyph); },
                    [glyph](const std::shared_ptr<StandardFontRecord>& record) { return record->glyph_outline(glyph); },
                },
                font->form);
          },
          [glyph, code](const std::shared_ptr<Type0Font>& font) { return type0_outline(*font, glyph, code); },
          [](const std::shared_ptr<Type3Font>&) { return Path{}; },
      },
      kind);
}

}  // namespace quirelet::pdf_interpret
