// Type 1 (and Multiple Master) font dictionaries: an embedded CFF program from FontFile3 or Type 1
// program from FontFile, else the standard font that BaseFont names, else the substitute chosen by the descriptor's
// flags.
#include "embedded_program.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Besides encoding and widths, builds name tables in both directions: glyph_names by index and
// glyph_ids by name. A program that cannot be read gives nothing, and the caller then substitutes.
std::optional<Type1Font::Cff> read_cff_program(const SyntaxDict& dict, const SyntaxDict& descriptor) {
  auto bytes = decoded_font_file(descriptor, "FontFile3");
  if (!bytes) return std::nullopt;
  auto blob = CffFontBlob::create(std::move(*bytes));
  if (!blob) return std::nullopt;
  Type1Font::Cff program;
  program.encoding = read_simple_encoding(dict);
  program.widths = read_simple_widths(dict, descriptor);
  if (const auto match = match_standard_font(dict, descriptor)) program.standard_match = match->font;
  // Sized up front so that a glyph without a name leaves an empty slot and the later indices stay
  // aligned.
  program.glyph_names.resize(blob->glyph_count());
  for (std::uint32_t glyph = 0; glyph < blob->glyph_count(); ++glyph) {
    auto name = blob->glyph_name(glyph);
    if (!name) continue;
    // For a duplicate name the later glyph wins: if glyphs 3 and 9 share one, glyph_ids gives 9
    // while glyph_names keeps both. The name is copied here because the next statement moves it
    // away.
    program.glyph_ids.insert_or_assign(*name, glyph);
    program.glyph_names[glyph] = std::move(name);
  }
  program.blob = std::move(blob);
  return program;
}

// Follows read_cff_program but keeps only the direction from name to glyph, so each name can be
// moved straight into the map.
std::optional<Type1Font::Type1> read_type1_program(const SyntaxDict& dict, const SyntaxDict& descriptor) {
  auto bytes = decoded_font_file(descriptor, "FontFile");
  if (!bytes) return std::nullopt;
  auto type1_program = Type1Program::create(std::move(*bytes));
  if (!type1_program) return std::nullopt;
  Type1Font::Type1 program;
  program.encoding = read_simple_encoding(dict);
  program.widths = read_simple_widths(dict, descriptor);
  if (const auto match = match_standard_font(dict, descriptor)) program.standard_match = match->font;
  for (std::uint32_t glyph = 0; glyph < type1_program->glyph_count(); ++glyph) {
    if (auto name = type1_program->glyph_name(glyph)) program.glyph_ids.insert_or_assign(std::move(*name), glyph);
  }
  // Moved after the loop, which still reads glyph names through the local pointer.
  program.type1_program = std::move(type1_program);
  return program;
}

}  // namespace

// Chooses by descriptor flags and the style words in the name, without a standard name match. The
// caller passes in the ToUnicode map and identity it has already read, so they are not loaded
// twice.
std::optional<Type1Font> load_substitute_type1_font(const SyntaxDict& dict, std::shared_ptr<const CMap> to_unicode,
                                                    FontKey identity, const FontResolver& fonts) {
  const FontRequest request = FontRequest::read(dict, dict.get_dict("FontDescriptor"));
  auto record = load_standard_font(dict, substitute_standard_font(request), true, fonts);
  if (!record) return std::nullopt;
  Type1Font font;
  font.to_unicode = std::move(to_unicode);
  font.identity = identity;
  font.program = std::make_shared<StandardFontRecord>(std::move(*record));
  return font;
}

std::optional<Type1Font> load_type1_font(const SyntaxDict& dict, const FontResolver& fonts, const CMapResolver& cmaps) {
  const FontKey identity = font_dict_key(dict);
  auto to_unicode = load_to_unicode(dict, cmaps);
  const auto descriptor = dict.get_dict("FontDescriptor");
  // The presence of a key picks the branch, with FontFile3 ahead of FontFile. If that program
  // fails to load, the substitute follows directly; neither the other key nor the standard name is
  // tried.
  if (descriptor && descriptor->contains_key("FontFile3")) {
    if (auto program = read_cff_program(dict, *descriptor)) {
      // The ToUnicode map is moved only once a program has loaded, so it is still intact for the
      // substitute below.
      return Type1Font{std::move(to_unicode), identity, std::move(*program), {}, {}};
    }
    return load_substitute_type1_font(dict, std::move(to_unicode), identity, fonts);
  }
  if (descriptor && descriptor->contains_key("FontFile")) {
    if (auto program = read_type1_program(dict, *descriptor)) {
      return Type1Font{std::move(to_unicode), identity, std::move(*program), {}, {}};
    }
    return load_substitute_type1_font(dict, std::move(to_unicode), identity, fonts);
  }
  if (auto record = load_named_standard_font(dict, fonts)) {
    return Type1Font{std::move(to_unicode), identity, std::make_shared<StandardFontRecord>(std::move(*record)), {}, {}};
  }
  return load_substitute_type1_font(dict, std::move(to_unicode), identity, fonts);
}

}  // namespace quirelet::pdf_interpret
