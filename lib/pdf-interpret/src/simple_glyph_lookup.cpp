// Glyph lookup of Type 1 fonts and of standard-font records: from the code to a glyph name,
// from the name to a glyph of the program.
#include <optional>
#include <string>
#include <string_view>

#include "charmap_lookup.hpp"
#include "quirelet/pdf-interpret/glyph_list.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"
#include "quirelet/pdf-interpret/type1_program.hpp"
#include "simple_glyph_names.hpp"

namespace quirelet::pdf_interpret {
namespace {

// A name held as a string is looked up as it is; the map's keys are strings, so a view of one
// is copied first. Text looks a name up for every glyph shown.
std::optional<std::uint32_t> find_name(const GlyphNameMap& glyph_ids, const std::string& name) {
  const auto found = glyph_ids.find(name);
  if (found == glyph_ids.end()) return std::nullopt;
  return found->second;
}
std::optional<std::uint32_t> find_name(const GlyphNameMap& glyph_ids, std::string_view name) {
  return find_name(glyph_ids, std::string(name));
}

// CFF programs often lack the no-break space and soft hyphen that WinAnsi names; the plain
// space and hyphen look the same.
template <typename Name>
std::uint32_t find_name_or_alias(const GlyphNameMap& glyph_ids, const Name& name, bool alias) {
  if (const auto glyph = find_name(glyph_ids, name)) return *glyph;
  if (!alias) return 0;
  if (name == "nbspace") return find_name(glyph_ids, std::string_view("space")).value_or(0);
  if (name == "sfthyphen") return find_name(glyph_ids, std::string_view("hyphen")).value_or(0);
  return 0;
}

template <typename Program>
std::uint32_t encoded_glyph(const Program& program, std::uint8_t code, bool alias, std::uint32_t builtin_glyph) {
  if (const auto found = program.encoding.differences.find(code); found != program.encoding.differences.end()) {
    return find_name_or_alias(program.glyph_ids, found->second, alias);
  }
  if (program.encoding.base == BaseEncoding::BuiltIn) return builtin_glyph;
  const auto name = builtin_encoding_glyph_name(program.encoding.base, code);
  return name ? find_name_or_alias(program.glyph_ids, *name, alias) : 0;
}

std::uint32_t cff_program_glyph(const Type1Font::Cff& program, std::uint8_t code) {
  const std::uint32_t builtin = program.blob ? program.blob->builtin_glyph_for_code(code).value_or(0) : 0;
  return encoded_glyph(program, code, true, builtin);
}

// Fonts from TeX and many others rely on the encoding inside the program itself.
std::uint32_t type1_program_glyph(const Type1Font::Type1& program, std::uint8_t code) {
  const std::uint32_t builtin =
      program.type1_program ? program.type1_program->builtin_glyph_for_code(code).value_or(0) : 0;
  return encoded_glyph(program, code, false, builtin);
}

std::optional<std::uint32_t> program_glyph_by_name(const StandardFontRecord::Program& program,
                                                   const std::string& name) {
  if (const auto* open_type = std::get_if<StandardFontRecord::OpenTypeProgram>(&program)) {
    return find_name(open_type->glyph_ids, name);
  }
  const auto& cff = std::get<0>(program);
  return cff ? cff->glyph_for_name(name) : std::nullopt;
}

std::uint32_t open_type_glyph_for_value(const StandardFontRecord::OpenTypeProgram& program, char32_t value) {
  if (!program.blob) return 0;
  for (const CharmapRecord& record : charmap_records(program.blob->face())) {
    if (const std::uint32_t glyph = charmap_glyph(program.blob->face(), record.index, value); glyph != 0) return glyph;
  }
  return 0;
}

// The glyph of the record's program for `code`: by the code's glyph name, else (for an OpenType
// program) by the character that name stands for.
std::uint32_t standard_program_glyph(const StandardFontRecord& record, std::uint8_t code) {
  const auto name = standard_glyph_name(record, code);
  if (!name) return 0;
  if (const auto found = program_glyph_by_name(record.program, *name)) return *found;
  if (const auto text = glyph_list_text(*name); text && !text->empty()) {
    if (const auto* open_type = std::get_if<StandardFontRecord::OpenTypeProgram>(&record.program)) {
      return open_type_glyph_for_value(*open_type, text->front());
    }
  }
  return 0;
}

}  // namespace

std::uint32_t standard_glyph_for_code(const StandardFontRecord& record, std::uint32_t code) {
  const auto byte = static_cast<std::uint8_t>(code);
  const std::uint32_t glyph =
      record.code_glyphs.get(byte, [&record](std::uint8_t c) { return standard_program_glyph(record, c); });
  // Glyph 0 draws nothing, so no width is looked up through its code.
  if (glyph != 0) record.glyph_codes.insert_or_assign(glyph, byte);
  return glyph;
}

std::uint32_t type1_glyph_for_code(const Type1Font& font, std::uint32_t code) {
  const auto byte = static_cast<std::uint8_t>(code);
  switch (font.program.index()) {
    case 0:
      return font.code_glyphs.get(byte,
                                  [&font](std::uint8_t c) { return cff_program_glyph(std::get<0>(font.program), c); });
    case 1:
      return font.code_glyphs.get(
          byte, [&font](std::uint8_t c) { return type1_program_glyph(std::get<1>(font.program), c); });
    default: {
      const auto& record = std::get<2>(font.program);
      return record ? standard_glyph_for_code(*record, code) : 0;
    }
  }
}

}  // namespace quirelet::pdf_interpret
