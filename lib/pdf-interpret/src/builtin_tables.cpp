#include "builtin_tables.hpp"

#include <array>

#include "quirelet/pdf-interpret/font_blob.hpp"

namespace quirelet::pdf_interpret {
namespace {
#include "adobe-core14-afm/standard_font_data.inc"
}  // namespace

std::span<const StandardWidth> standard_width_table(std::size_t index) noexcept {
  return index < kStandardWidths.size() ? kStandardWidths[index] : std::span<const StandardWidth>();
}

std::string_view code_table_name(CodeTable table, std::uint8_t code) noexcept {
  switch (table) {
    case CodeTable::Standard: return kStandardEncoding[code];
    case CodeTable::MacRoman: return kMacRomanEncoding[code];
    case CodeTable::WinAnsi: return kWinAnsiEncoding[code];
    case CodeTable::MacExpert: return kMacExpertEncoding[code];
    case CodeTable::MacRomanSupplement: return kMacRomanSupplement[code];
    case CodeTable::Symbol: return kSymbolEncoding[code];
    case CodeTable::ZapfDingbats: return kZapfDingbatsEncoding[code];
  }
  return {};
}

std::span<const std::string_view, 258> mac_glyph_names() noexcept {
  return kMacGlyphNames;
}

}  // namespace quirelet::pdf_interpret
