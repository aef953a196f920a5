// Standard-font records: a font drawn with one of the fourteen standard programs that the font
// resolver supplies, with the widths and encoding of the dictionary it stands for.
#include <array>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The built-in programs parsed once for the whole process: the default font is built anew for
// every use of a font that failed, and parsing Helvetica each time would dominate such pages.
// The blobs are immutable and may be shared by every thread.
std::shared_ptr<const CffFontBlob> builtin_blob(const base::SharedBytes& bytes) {
  static const std::array<std::shared_ptr<const CffFontBlob>, kStandardFontCount> kBlobs = [] {
    std::array<std::shared_ptr<const CffFontBlob>, kStandardFontCount> blobs;
    for (std::size_t i = 0; i < blobs.size(); ++i) {
      blobs[i] = CffFontBlob::create(standard_font_program(static_cast<StandardFont>(i)));
    }
    return blobs;
  }();
  for (std::size_t i = 0; i < kBlobs.size(); ++i) {
    if (bytes.same_block(standard_font_program(static_cast<StandardFont>(i)))) return kBlobs[i];
  }
  return nullptr;
}

std::optional<StandardFontRecord::Program> open_program(const FontProgram& data) {
  if (auto cff = builtin_blob(data.bytes)) return StandardFontRecord::Program(std::move(cff));
  if (auto cff = CffFontBlob::create(data.bytes)) return StandardFontRecord::Program(std::move(cff));
  auto blob = OpenTypeFontBlob::create(data.bytes, data.face_index);
  if (!blob) return std::nullopt;
  StandardFontRecord::OpenTypeProgram program;
  program.glyph_ids = read_post_glyph_names(*blob);
  program.cff = blob->cff();
  program.blob = std::move(blob);
  return StandardFontRecord::Program(std::move(program));
}

}  // namespace

std::optional<StandardFontRecord> load_standard_font(const std::optional<SyntaxDict>& dict, StandardFont font,
                                                     bool substituted, const FontResolver& fonts) {
  StandardFontRecord record;
  if (dict) {
    const auto descriptor = dict->get_dict("FontDescriptor");
    SimpleFontWidths widths = read_simple_widths(*dict, descriptor);
    SimpleEncoding encoding = read_simple_encoding(*dict);
    record.widths = std::move(widths.widths);
    record.missing_width = widths.missing_width;
    record.differences = std::move(encoding.differences);
    record.base_encoding = encoding.base;
  }
  // The symbol fonts are only ever drawn through their own encodings.
  if (font == StandardFont::ZapfDingbats || font == StandardFont::Symbol) record.base_encoding = BaseEncoding::BuiltIn;

  const auto data = fonts(FontQuery{FontQuery::Standard{font}});
  if (!data) return std::nullopt;
  auto program = open_program(*data);
  if (!program) return std::nullopt;
  record.program = std::move(*program);
  record.substituted = substituted;
  record.standard_font = font;
  return record;
}

std::optional<StandardFontRecord> load_named_standard_font(const SyntaxDict& dict, const FontResolver& fonts) {
  const auto descriptor = dict.get_dict("FontDescriptor");
  const auto match = match_standard_font(dict, descriptor);
  if (!match) return std::nullopt;
  return load_standard_font(dict, match->font, !match->exact, fonts);
}

}  // namespace quirelet::pdf_interpret
