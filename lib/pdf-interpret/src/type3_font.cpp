// Type 3 font dictionaries: no program, only glyph procedures, widths and the font matrix.
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Entries that do not yield a stream are skipped one by one, so a damaged glyph costs only itself.
// A missing CharProcs gives an empty map, not a failure.
std::unordered_map<std::string, SyntaxStream> read_char_procs(const SyntaxDict& dict) {
  std::unordered_map<std::string, SyntaxStream> procs;
  const auto char_procs = dict.get_dict("CharProcs");
  if (!char_procs) return procs;
  const auto* keys = char_procs->key_map();
  if (!keys) return procs;
  for (const auto& [name, offset] : keys->entries()) {
    const std::string_view text = name.as_str();
    auto stream = char_procs->get_object(name);
    if (!stream || !stream->as_stream()) continue;
    procs.insert_or_assign(std::string(text), *stream->as_stream());
  }
  return procs;
}

}  // namespace

Type3Font load_type3_font(const SyntaxDict& dict, const CMapResolver& cmaps) {
  Type3Font font;
  SimpleEncoding encoding = read_simple_encoding(dict);
  font.differences = std::move(encoding.differences);
  font.base_encoding = encoding.base;
  // A Type 3 font is passed as its own descriptor, so the descriptor's part of the widths is read
  // from the font dictionary.
  font.widths = read_simple_widths(dict, dict);
  font.missing_width = font.widths.missing_width;
  // An absent or unreadable FontBBox or FontMatrix leaves the value that Type3Font starts with.
  if (const auto box = dict.get_rect("FontBBox")) font.bbox = {box->x0, box->y0, box->x1, box->y1};
  if (const auto matrix = get_matrix(dict, "FontMatrix")) font.matrix = *matrix;
  font.char_procs = read_char_procs(dict);
  font.to_unicode = load_to_unicode(dict, cmaps);
  font.font_dict = dict;
  return font;
}

// Looks only in glyph_names, which load_type3_font does not fill; an id without an entry gives
// nothing.
std::optional<std::string> Type3Font::glyph_name_for_id(std::uint32_t glyph) const {
  const auto it = glyph_names.find(glyph);
  if (it == glyph_names.end()) return std::nullopt;
  return it->second;
}

}  // namespace quirelet::pdf_interpret
