#include "quirelet/pdf-interpret/glyph_list.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/base/packed_strings.hpp"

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

// The tables above as the program keeps them: without a pointer per name, so nothing of them is
// written at start-up and a run that looks up no glyph name never reads them.
constexpr auto kNames = base::pack_strings<kGlyphList, &GlyphListEntry::name>();
constexpr auto kTexts = base::pack_strings<kGlyphList, &GlyphListEntry::text>();
constexpr auto kValues = [] {
  std::array<char32_t, std::size(kGlyphListNames)> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = kGlyphListNames[i].value;
  return values;
}();
constexpr auto kNamesByValue = base::pack_strings<kGlyphListNames, &GlyphListName::name>();

// The names by hash, built by the compiler: text looks up the name of every glyph shown by a
// font without a ToUnicode map, and a binary search over the sorted names compared a dozen of
// them each time. Slots hold an entry's index plus one, 0 when free; probing goes on to the next
// slot, so among equal names the first of the list is met first, as the search found it.
constexpr std::uint32_t name_hash(std::string_view name) noexcept {
  std::uint32_t hash = 2166136261U;
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619U;
  }
  return hash;
}

constexpr std::size_t kNameSlots = 16384;  // a power of two above twice the names
static_assert(std::size(kGlyphList) * 2 < kNameSlots);

constexpr std::array<std::uint16_t, kNameSlots> kNameIndex = [] {
  std::array<std::uint16_t, kNameSlots> slots{};
  for (std::size_t i = 0; i < std::size(kGlyphList); ++i) {
    std::size_t slot = name_hash(kGlyphList[i].name) & (kNameSlots - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (kNameSlots - 1);
    slots[slot] = static_cast<std::uint16_t>(i + 1);
  }
  return slots;
}();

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
  for (std::size_t slot = name_hash(name) & (kNameSlots - 1); kNameIndex[slot] != 0;
       slot = (slot + 1) & (kNameSlots - 1)) {
    const std::size_t index = kNameIndex[slot] - 1U;
    if (kNames[index] == name) return kTexts[index];
  }
  return std::nullopt;
}

std::optional<std::string_view> glyph_list_name(char32_t value) noexcept {
  const auto it = std::lower_bound(kValues.begin(), kValues.end(), value);
  if (it == kValues.end() || *it != value) return std::nullopt;
  return kNamesByValue[static_cast<std::size_t>(it - kValues.begin())];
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
  if (const auto value = parse_uni_glyph_name(name)) return value;
  return dingbats_glyph_unicode(name);
}

}  // namespace quirelet::pdf_interpret
