/*
 * Works out how far a character code advances the text position, for simple and composite fonts.
 * In simple fonts a full width table answers first; without one, Type 1 and standard fonts go from
 * code to glyph name to standard metrics, and embedded TrueType asks its own program. The Type 1
 * path can end with no width, while the TrueType and composite paths end in a number. The glyph
 * outline code also uses standard_glyph_width, to compare a substitute's width with the expected
 * one.
 */
#include "quirelet/pdf-interpret/glyph_advance.hpp"

#include "quirelet/pdf-interpret/glyph_lookup.hpp"
#include "quirelet/pdf-interpret/standard_metrics.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"
#include "simple_glyph_names.hpp"

namespace quirelet::pdf_interpret {
namespace {

// A present table answers every code, also those outside FirstChar..LastChar.
std::optional<float> table_width(const std::vector<std::optional<float>>& widths, float missing_width,
                                 std::uint8_t code) {
  // A table of any size but 256 counts as absent; at 256 entries each 8-bit code is a valid index.
  // An empty entry gives missing_width and so ends the search: the callers don't go on to the
  // font's metrics.
  if (widths.size() != 256) return std::nullopt;
  return widths[code].value_or(missing_width);
}

std::optional<float> named_standard_width(std::optional<StandardFont> font, const std::optional<std::string>& name) {
  if (!font || !name) return std::nullopt;
  return standard_advance_width(*font, *name);
}

std::optional<float> standard_record_advance_width(const StandardFontRecord& record, std::uint8_t code) {
  if (const auto width = table_width(record.widths, record.missing_width, code)) return width;
  return standard_glyph_width(record, code);
}

std::optional<float> cff_advance_width(const Type1Font::Cff& program, std::uint8_t code) {
  if (const auto width = table_width(program.widths.widths, program.widths.missing_width, code)) return width;
  // A name is only worth computing when a standard font can give its width.
  if (!program.standard_match) return std::nullopt;
  return named_standard_width(program.standard_match, cff_glyph_name(program, code));
}

}  // namespace

// Looks in three places in turn: the differences, then a named base encoding, then the font
// program's own encoding.
std::optional<std::string> type1_glyph_name(const Type1Font::Type1& program, std::uint8_t code) {
  if (const auto it = program.encoding.differences.find(code); it != program.encoding.differences.end()) {
    return it->second;
  }
  if (program.encoding.base != BaseEncoding::BuiltIn) {
    const auto name = builtin_encoding_glyph_name(program.encoding.base, code);
    // A named base encoding is final: a code it lacks has no name, even if the program's own
    // encoding has one.
    if (!name) return std::nullopt;
    return std::string(*name);
  }
  if (!program.type1_program) return std::nullopt;
  const auto glyph = program.type1_program->builtin_glyph_for_code(code);
  if (!glyph) return std::nullopt;
  return program.type1_program->glyph_name(*glyph);
}

std::optional<float> type1_program_advance_width(const Type1Font::Type1& program, std::uint8_t code) {
  if (const auto width = table_width(program.widths.widths, program.widths.missing_width, code)) return width;
  if (!program.standard_match) return std::nullopt;
  return named_standard_width(program.standard_match, type1_glyph_name(program, code));
}

// `glyph` matters only when there is no width table; the caller passes 0 otherwise.
float embedded_truetype_advance_width(const TrueTypeFont::Embedded& font, std::uint8_t code, std::uint32_t glyph) {
  if (const auto width = table_width(font.widths.widths, font.missing_width, code)) return *width;
  if (!font.blob) return 0;
  return font.blob->advance_width(glyph).value_or(0);
}

// Leaves the record's own width table out of account, so it gives the standard font's width even
// where the document states another one.
std::optional<float> standard_glyph_width(const StandardFontRecord& record, std::uint8_t code) {
  return record.standard_widths.get(code, [&record](std::uint8_t c) {
    return named_standard_width(record.standard_font, standard_glyph_name(record, c));
  });
}

std::optional<float> type1_advance_width(const Type1Font& font, std::uint8_t code) {
  if (const auto* cff = std::get_if<Type1Font::Cff>(&font.program)) {
    return font.code_widths.get(code, [cff](std::uint8_t c) { return cff_advance_width(*cff, c); });
  }
  if (const auto* type1 = std::get_if<Type1Font::Type1>(&font.program)) {
    return font.code_widths.get(code, [type1](std::uint8_t c) { return type1_program_advance_width(*type1, c); });
  }
  // The two tests above leave this as the one remaining alternative, so the get finds it; the
  // pointer itself may be null.
  const auto& record = std::get<std::shared_ptr<StandardFontRecord>>(font.program);
  return record ? standard_record_advance_width(*record, code) : std::nullopt;
}

float truetype_advance_width(const TrueTypeFont& font, std::uint8_t code) {
  if (const auto* embedded = std::get_if<TrueTypeFont::Embedded>(&font.form)) {
    // Glyph lookup (and its memo) only when the program's metrics are what answers.
    const bool has_table = embedded->widths.widths.size() == 256;
    return embedded_truetype_advance_width(*embedded, code, has_table ? 0 : truetype_glyph_for_code(*embedded, code));
  }
  const auto& record = std::get<std::shared_ptr<StandardFontRecord>>(font.form);
  return record ? standard_record_advance_width(*record, code).value_or(0) : 0;
}

std::array<double, 2> cid_advance(const Type0Font& font, std::uint32_t code) {
  // A code that maps to no CID takes the metrics of CID 0.
  const std::uint32_t cid = type0_cid_for_code(font, code).value_or(0);
  if (font.horizontal) {
    const auto it = font.widths.find(cid);
    return {it != font.widths.end() ? it->second : font.default_width, 0};
  }
  const auto it = font.vertical_metrics.find(cid);
  // A CID's own metrics hold the vertical advance first, the default pair holds it second, as in
  // PDF's W2 and DW2 arrays. A default of [880 -1000] gives {0, -1000}.
  return {0, it != font.vertical_metrics.end() ? it->second[0] : font.default_vertical[1]};
}

}  // namespace quirelet::pdf_interpret
