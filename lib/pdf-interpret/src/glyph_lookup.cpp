// Glyph lookup by font kind, and the glyph ids that Type 3 fonts hand out for glyph names.
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

#include <charconv>
#include <limits>

namespace quirelet::pdf_interpret {

// Reads the number from names such as g12 or g+12. The names g, g+, g-1 and g1x give none, as does
// a number above 4294967295.
std::optional<std::uint32_t> parse_g_glyph_name(std::string_view name) noexcept {
  if (name.size() < 2 || name.front() != 'g') return std::nullopt;
  name.remove_prefix(1);
  if (name.front() == '+') name.remove_prefix(1);
  if (name.empty() || name.front() < '0' || name.front() > '9') return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  // from_chars stops at the first non-digit without an error, so the end position has to be
  // checked as well.
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// Ids are handed out on first request and kept in the font, so they depend on the order of
// lookups. Codes with the same name share one id, and a code without a name gets 0 and uses up no
// id.
std::uint32_t type3_glyph_for_code(const Type3Font& font, std::uint32_t code) {
  // Just the low 8 bits count: 0x141 is looked up as 0x41.
  const auto byte = static_cast<std::uint8_t>(code);
  std::string name;
  if (const auto found = font.differences.find(byte); found != font.differences.end()) {
    name = found->second;
  } else if (const auto builtin = builtin_encoding_glyph_name(font.base_encoding, byte)) {
    name = *builtin;
  } else {
    return 0;
  }
  if (const auto known = font.glyph_ids.find(name); known != font.glyph_ids.end()) return known->second;
  const std::uint32_t id = font.next_glyph_id++;
  // This map takes a copy of the name; the next line moves the name away, so the order matters.
  font.glyph_names.emplace(id, name);
  font.glyph_ids.emplace(std::move(name), id);
  return id;
}

std::uint32_t RenderFont::glyph_for_code(std::uint32_t code) const {
  return std::visit(
      [code](const auto& record) -> std::uint32_t {
        if (!record) return 0;
        using Record = std::decay_t<decltype(*record)>;
        if constexpr (std::is_same_v<Record, Type1Font>) {
          return type1_glyph_for_code(*record, code);
        } else if constexpr (std::is_same_v<Record, TrueTypeFont>) {
          if (const auto* embedded = std::get_if<TrueTypeFont::Embedded>(&record->form)) {
            return truetype_glyph_for_code(*embedded, code);
          }
          // Index 1 is the standard record, the alternative left once Embedded is ruled out.
          const auto& standard = std::get<1>(record->form);
          return standard ? standard_glyph_for_code(*standard, code) : 0;
        } else if constexpr (std::is_same_v<Record, Type0Font>) {
          return type0_glyph_for_code(*record, code);
        } else {
          return type3_glyph_for_code(*record, code);
        }
      },
      kind);
}

}  // namespace quirelet::pdf_interpret
