/*
 * Turns a one-byte code into an owned glyph name, stopping at the first source that applies. A
 * base encoding other than BuiltIn decides alone, even when it has no name for the code, so only
 * BuiltIn reaches the font's own encoding. Names found as views are copied into strings for the
 * caller.
 */
#include "simple_glyph_names.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::optional<std::string> owned(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string> difference(const std::map<std::uint8_t, std::string>& differences, std::uint8_t code) {
  const auto it = differences.find(code);
  if (it == differences.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<std::string> standard_glyph_name(const StandardFontRecord& record, std::uint8_t code) {
  if (auto name = difference(record.differences, code)) return name;
  if (record.base_encoding != BaseEncoding::BuiltIn)
    return owned(builtin_encoding_glyph_name(record.base_encoding, code));
  // load_standard_font sets BuiltIn for both symbol fonts, so they arrive here; other fonts fall
  // back to the Standard encoding.
  switch (record.standard_font) {
    case StandardFont::Symbol: return owned(symbol_encoding_glyph_name(code));
    case StandardFont::ZapfDingbats: return owned(zapf_dingbats_encoding_glyph_name(code));
    default: return owned(builtin_encoding_glyph_name(BaseEncoding::Standard, code));
  }
}

std::optional<std::string> cff_glyph_name(const Type1Font::Cff& program, std::uint8_t code) {
  if (auto name = difference(program.encoding.differences, code)) return name;
  if (program.encoding.base != BaseEncoding::BuiltIn) {
    return owned(builtin_encoding_glyph_name(program.encoding.base, code));
  }
  if (!program.blob) return std::nullopt;
  const auto glyph = program.blob->builtin_glyph_for_code(code);
  // The glyph number comes from the program and may exceed the name list: with three names, glyph
  // 3 yields none.
  if (!glyph || *glyph >= program.glyph_names.size()) return std::nullopt;
  return program.glyph_names[*glyph];
}

}  // namespace quirelet::pdf_interpret
