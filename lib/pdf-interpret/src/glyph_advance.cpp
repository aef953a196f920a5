#include "quirelet/pdf-interpret/glyph_advance.hpp"

#include "quirelet/pdf-interpret/standard_metrics.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::optional<float> table_width(const SimpleFontWidths& widths, float missing_width, std::uint8_t code) {
  if (widths.widths.size() != 256) return std::nullopt;
  return widths.widths[code].value_or(missing_width);
}

}  // namespace

std::optional<std::string> type1_program_glyph_name(const Type1Font::Type1& program, std::uint8_t code) {
  if (const auto it = program.encoding.differences.find(code); it != program.encoding.differences.end()) {
    return it->second;
  }
  if (program.encoding.base != BaseEncoding::BuiltIn) {
    const auto name = builtin_encoding_glyph_name(program.encoding.base, code);
    if (!name) return std::nullopt;
    return std::string(*name);
  }
  if (!program.type1_program) return std::nullopt;
  const auto glyph = program.type1_program->builtin_glyph_for_code(code);
  if (!glyph) return std::nullopt;
  return program.type1_program->glyph_name(*glyph);
}

std::optional<float> type1_program_advance_width(const Type1Font::Type1& program, std::uint8_t code) {
  if (const auto width = table_width(program.widths, program.widths.missing_width, code)) return width;
  if (!program.standard_match) return std::nullopt;
  const auto name = type1_program_glyph_name(program, code);
  if (!name) return std::nullopt;
  return standard_advance_width(*program.standard_match, *name);
}

float embedded_truetype_advance_width(const TrueTypeFont::Embedded& font, std::uint8_t code, std::uint32_t glyph) {
  if (const auto width = table_width(font.widths, font.missing_width, code)) return *width;
  if (!font.blob) return 0;
  return font.blob->advance_width(glyph).value_or(0);
}

}  // namespace quirelet::pdf_interpret
