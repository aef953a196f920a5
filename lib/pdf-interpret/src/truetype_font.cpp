// TrueType (and OpenType) font dictionaries: the FontFile2 program when it opens, else a
// standard font by name, else by the descriptor's flags.
#include "embedded_program.hpp"
#include "font_flags.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Returns nothing when the descriptor or FontFile2 is missing or the program does not open, which
// sends load_truetype_font on to a standard font.
std::optional<TrueTypeFont::Embedded> read_embedded(const SyntaxDict& dict,
                                                    const std::optional<SyntaxDict>& descriptor) {
  if (!descriptor) return std::nullopt;
  auto bytes = decoded_font_file(*descriptor, "FontFile2");
  if (!bytes) return std::nullopt;
  auto blob = OpenTypeFontBlob::create(std::move(*bytes), 0);
  if (!blob) return std::nullopt;
  TrueTypeFont::Embedded font;
  font.widths = read_simple_widths(dict, descriptor);
  font.missing_width = font.widths.missing_width;
  font.base_font = read_base_font(dict);
  font.flags = read_font_flags(*descriptor);
  font.glyph_ids = read_post_glyph_names(*blob);
  font.encoding = read_simple_encoding(dict);
  // When this is set, truetype_glyph_for_code looks glyphs up by name here and leaves the cmap and
  // flags aside.
  font.cff_charset_blob = blob->cff();
  // Moved last, because the glyph names and the CFF part above are read through the local pointer.
  font.blob = std::move(blob);
  return font;
}

}  // namespace

std::optional<TrueTypeFont> load_truetype_font(const SyntaxDict& dict, const FontResolver& fonts,
                                               const CMapResolver& cmaps) {
  TrueTypeFont font;
  // Identity and ToUnicode are set before a program is chosen, so embedded and standard forms both
  // carry them.
  font.identity = font_dict_key(dict);
  font.to_unicode = load_to_unicode(dict, cmaps);
  const auto descriptor = dict.get_dict("FontDescriptor");
  if (auto embedded = read_embedded(dict, descriptor)) {
    font.form = std::move(*embedded);
    return font;
  }
  // A recognised name goes first; the flags choose a substitute only if that gives no record.
  auto record = load_named_standard_font(dict, fonts);
  if (!record) {
    record = load_standard_font(dict, substitute_standard_font(FontRequest::read(dict, descriptor)), true, fonts);
  }
  if (!record) return std::nullopt;
  font.form = std::make_shared<StandardFontRecord>(std::move(*record));
  return font;
}

}  // namespace quirelet::pdf_interpret
