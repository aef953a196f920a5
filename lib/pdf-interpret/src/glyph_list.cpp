#include "quirelet/pdf-interpret/glyph_list.hpp"

#include <algorithm>
#include <span>

namespace quirelet::pdf_interpret {
namespace {

struct GlyphListEntry {
  std::string_view name;
  std::u32string_view text;
};
struct GlyphListName {
  char32_t value;
  std::string_view name;
};

#include "adobe-glyph-list/glyph_list_data.inc"

bool is_scalar_value(std::uint64_t value) noexcept {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// An optional "+", then one or more hexadecimal digits, without overflowing 32 bits.
std::optional<std::uint32_t> parse_hex32(std::string_view digits) noexcept {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::u32string_view> glyph_list_text(std::string_view name) noexcept {
  const std::span<const GlyphListEntry> table(kGlyphList);
  const auto it = std::lower_bound(table.begin(), table.end(), name,
                                   [](const GlyphListEntry& entry, std::string_view key) { return entry.name < key; });
  if (it == table.end() || it->name != name) return std::nullopt;
  return it->text;
}

std::optional<std::string_view> glyph_list_name(char32_t value) noexcept {
  const std::span<const GlyphListName> table(kGlyphListNames);
  const auto it = std::lower_bound(table.begin(), table.end(), value,
                                   [](const GlyphListName& entry, char32_t key) { return entry.value < key; });
  if (it == table.end() || it->value != value) return std::nullopt;
  return it->name;
}

std::optional<char32_t> parse_uni_glyph_name(std::string_view name) noexcept {
  std::optional<std::uint32_t> value;
  if (name.starts_with("uni") && name.size() > 3) value = parse_hex32(name.substr(3));
  if (!value && name.starts_with("u")) value = parse_hex32(name.substr(1));
  if (!value || !is_scalar_value(*value)) return std::nullopt;
  return static_cast<char32_t>(*value);
}

std::optional<char32_t> glyph_name_to_unicode(std::string_view name) noexcept {
  if (const auto text = glyph_list_text(name); text && !text->empty()) return text->front();
  return parse_uni_glyph_name(name);
}

}  // namespace quirelet::pdf_interpret
