/*
 * Serves the generated standard-font widths and character-code tables to the rest of the library
 * as lookups that do no allocation. The generated arrays are included inside the unnamed namespace
 * and repacked at compile time. A width query picks one finder by font index and then searches
 * that font's names, while a code query picks one table by enumerator and indexes it by the code.
 * All of the data is constant, so the lookups share no mutable state and need no set-up call.
 */
#include "builtin_tables.hpp"

#include <array>
#include <optional>

#include "quirelet/base/packed_strings.hpp"
#include "quirelet/pdf-interpret/font_blob.hpp"

namespace quirelet::pdf_interpret {
namespace {
#include "adobe-core14-afm/standard_font_data.inc"

// The generated tables as the program keeps them: names packed without a pointer each (see
// base::PackedStrings), so that none of them is written at start-up.
template <const auto& Table>
struct PackedWidths {
  static constexpr auto kNames = base::pack_strings<Table, &StandardWidth::name>();
  static constexpr auto kWidths = [] {
    std::array<float, std::size(Table)> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = Table[i].width;
    return widths;
  }();

  // By binary search over the names, which the tables sort by their bytes.
  static std::optional<float> find(std::string_view name) noexcept {
    // Names before low sort below the wanted name, and names from high on do not. The loop
    // therefore ends at the first name that is not smaller, which may be one past the end, so the
    // bound is tested before the name is compared.
    std::size_t low = 0;
    std::size_t high = kNames.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (kNames[middle] < name) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == kNames.size() || kNames[low] != name) return std::nullopt;
    return kWidths[low];
  }
};

using FindWidth = std::optional<float> (*)(std::string_view) noexcept;
// The position here is the font index that callers pass, so the entries must stay in the order of
// the numbered tables.
constexpr std::array<FindWidth, 14> kWidthFinders = {
    &PackedWidths<kStandardWidths0>::find,  &PackedWidths<kStandardWidths1>::find,
    &PackedWidths<kStandardWidths2>::find,  &PackedWidths<kStandardWidths3>::find,
    &PackedWidths<kStandardWidths4>::find,  &PackedWidths<kStandardWidths5>::find,
    &PackedWidths<kStandardWidths6>::find,  &PackedWidths<kStandardWidths7>::find,
    &PackedWidths<kStandardWidths8>::find,  &PackedWidths<kStandardWidths9>::find,
    &PackedWidths<kStandardWidths10>::find, &PackedWidths<kStandardWidths11>::find,
    &PackedWidths<kStandardWidths12>::find, &PackedWidths<kStandardWidths13>::find};
// This catches a missing or surplus finder, but not two entries that have changed places.
static_assert(kWidthFinders.size() == kStandardWidths.size());

constexpr auto kStandardCodes = base::pack_strings<kStandardEncoding>();
constexpr auto kMacRomanCodes = base::pack_strings<kMacRomanEncoding>();
constexpr auto kWinAnsiCodes = base::pack_strings<kWinAnsiEncoding>();
constexpr auto kMacExpertCodes = base::pack_strings<kMacExpertEncoding>();
constexpr auto kMacRomanSupplementCodes = base::pack_strings<kMacRomanSupplement>();
constexpr auto kSymbolCodes = base::pack_strings<kSymbolEncoding>();
constexpr auto kZapfDingbatsCodes = base::pack_strings<kZapfDingbatsEncoding>();

}  // namespace

std::optional<float> standard_table_width(std::size_t index, std::string_view name) noexcept {
  return index < kWidthFinders.size() ? kWidthFinders[index](name) : std::nullopt;
}

// The code is used directly as the index, so each table needs an entry for every value from 0 to
// 255.
std::string_view code_table_name(CodeTable table, std::uint8_t code) noexcept {
  switch (table) {
    case CodeTable::Standard: return kStandardCodes[code];
    case CodeTable::MacRoman: return kMacRomanCodes[code];
    case CodeTable::WinAnsi: return kWinAnsiCodes[code];
    case CodeTable::MacExpert: return kMacExpertCodes[code];
    case CodeTable::MacRomanSupplement: return kMacRomanSupplementCodes[code];
    case CodeTable::Symbol: return kSymbolCodes[code];
    case CodeTable::ZapfDingbats: return kZapfDingbatsCodes[code];
  }
  return {};
}

std::span<const std::string_view, 258> mac_glyph_names() noexcept {
  return kMacGlyphNames;
}

}  // namespace quirelet::pdf_interpret
