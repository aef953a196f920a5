// What text showing asks of every font: character codes, advances and vertical origins.
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/standard_metrics.hpp"
#include "simple_glyph_names.hpp"

namespace quirelet::pdf_interpret {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The width table decides whenever it is present, for every code.
std::optional<float> table_width(const std::vector<std::optional<float>>& widths, float missing_width,
                                 std::uint8_t code) {
  if (widths.size() != 256) return std::nullopt;
  return widths[code].value_or(missing_width);
}

std::optional<float> standard_record_width(const StandardFontRecord& record, std::uint8_t code) {
  if (const auto width = table_width(record.widths, record.missing_width, code)) return width;
  const auto name = standard_glyph_name(record, code);
  if (!name) return std::nullopt;
  return standard_advance_width(record.standard_font, *name);
}

std::optional<float> type1_advance_width(const Type1Font& font, std::uint8_t code) {
  return std::visit(
      Overloaded{
          [code](const Type1Font::Cff& program) -> std::optional<float> {
            if (const auto width = table_width(program.widths.widths, program.widths.missing_width, code)) return width;
            if (!program.standard_match) return std::nullopt;
            const auto name = cff_glyph_name(program, code);
            if (!name) return std::nullopt;
            return standard_advance_width(*program.standard_match, *name);
          },
          [code](const Type1Font::Type1& program) -> std::optional<float> {
            // Embedded Type 1 programs are not read yet, so only their width table can answer.
            return table_width(program.widths.widths, program.widths.missing_width, code);
          },
          [code](const std::shared_ptr<StandardFontRecord>& record) { return standard_record_width(*record, code); },
      },
      font.program);
}

float truetype_advance_width(const TrueTypeFont& font, std::uint8_t code) {
  return std::visit(Overloaded{
                        [code](const TrueTypeFont::Embedded& embedded) {
                          // Without Widths the program's metrics answer once glyph lookup exists.
                          return table_width(embedded.widths.widths, embedded.missing_width, code).value_or(0);
                        },
                        [code](const std::shared_ptr<StandardFontRecord>& record) {
                          return standard_record_width(*record, code).value_or(0);
                        },
                    },
                    font.form);
}

}  // namespace

std::pair<std::uint32_t, std::size_t> RenderFont::read_code(std::span<const std::uint8_t> bytes,
                                                            std::size_t position) const {
  if (position >= bytes.size()) return {0, 1};
  // Type 0 codes need the encoding CMap; without it every code is one byte of code 0.
  if (font_kind() == FontKind::Type0) return {0, 1};
  return {bytes[position], 1};
}

std::array<double, 2> RenderFont::advance_width(std::uint32_t code) const {
  const auto byte = static_cast<std::uint8_t>(code);
  return std::visit(
      Overloaded{
          [byte](const std::shared_ptr<Type1Font>& font) {
            return std::array<double, 2>{type1_advance_width(*font, byte).value_or(0), 0};
          },
          [byte](const std::shared_ptr<TrueTypeFont>& font) {
            return std::array<double, 2>{truetype_advance_width(*font, byte), 0};
          },
          [](const std::shared_ptr<Type0Font>& font) {
            // A code the encoding CMap does not map stands for CID 0.
            if (font->horizontal) {
              const auto it = font->widths.find(0);
              return std::array<double, 2>{it != font->widths.end() ? it->second : font->default_width, 0};
            }
            const auto it = font->vertical_metrics.find(0);
            return std::array<double, 2>{
                0, it != font->vertical_metrics.end() ? it->second[0] : font->default_vertical[1]};
          },
          [byte](const std::shared_ptr<Type3Font>& font) {
            return std::array<double, 2>{font->widths.width(byte).value_or(font->missing_width), 0};
          },
      },
      kind);
}

std::array<double, 2> RenderFont::vertical_origin(std::uint32_t) const {
  const auto* type0 = std::get_if<std::shared_ptr<Type0Font>>(&kind);
  if (!type0 || (*type0)->horizontal) return {0, 0};
  const Type0Font& font = **type0;
  if (const auto it = font.vertical_metrics.find(0); it != font.vertical_metrics.end()) {
    return {-it->second[1], -it->second[2]};
  }
  const auto width = font.widths.find(0);
  const double w0 = width != font.widths.end() ? width->second : font.default_width;
  return {-0.5 * w0, -static_cast<double>(font.default_vertical[0])};
}

bool RenderFont::is_horizontal() const noexcept {
  const auto* type0 = std::get_if<std::shared_ptr<Type0Font>>(&kind);
  return !type0 || (*type0)->horizontal;
}

}  // namespace quirelet::pdf_interpret
