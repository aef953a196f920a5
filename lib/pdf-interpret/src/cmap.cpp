/*
 * Answers lookups from a character code to a CID or to Unicode text, in tables kept apart by code
 * length in bytes. A lookup rejects codes that do not fit the length, narrows the table to the
 * window of the code's first byte where windows exist, and finds the one candidate range by binary
 * search. This relies on sorted, disjoint ranges, which CMapBuilder::finish produces. The result
 * is then computed from the code's distance to the start of its range.
 */
#include "quirelet/pdf-interpret/cmap.hpp"

#include <algorithm>
#include <utility>

#include "cmap_builder.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::pdf_interpret {

namespace {

// The range holding the code of `length` bytes in sorted, disjoint ranges, or null. With
// windows only the window of the code's first byte is searched: the range holding the code, if
// any, lies in it.
template <typename Range>
const Range* find_range(const std::vector<Range>& ranges, const CMap::Windows& windows, std::uint32_t code,
                        std::size_t length) noexcept {
  auto begin = ranges.begin();
  auto end = ranges.end();
  if (!windows.empty()) {
    // For a two-byte code 0x8140 this is window 0x81. The code must have passed fits, or the index
    // could lie beyond the 256 windows.
    const CMap::Window& window = windows[code >> (8 * (length - 1))];
    // Set before `begin` moves, since both window offsets count from the start of the table.
    end = begin + window.end;
    begin += window.first;
  }
  // Finds the first range that starts above the code, so only the one before it can hold the code.
  // The code may still lie in the gap behind that range.
  const auto it = std::upper_bound(begin, end, code, [](std::uint32_t c, const Range& r) { return c < r.low; });
  if (it == begin) return nullptr;
  const Range& range = *std::prev(it);
  return code <= range.high ? &range : nullptr;
}

// Also protects the callers' `length - 1` table index.
bool fits(std::uint32_t code, std::size_t length) noexcept {
  return length >= 1 && length <= CMap::kMaxCodeLength && code <= max_code_of_length(length);
}

// Counting past the end of Unicode or into the surrogates gives no character.
char32_t counted_code_point(char32_t first, std::uint32_t steps) noexcept {
  // Added in 64 bits, so a large step count cannot wrap round to a valid character.
  const std::uint64_t value = std::uint64_t{first} + steps;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return base::kReplacementCharacter;
  return static_cast<char32_t>(value);
}

}  // namespace

std::string_view describe(CMapError error) noexcept {
  switch (error) {
    case CMapError::NotACMap: return "the data is not a CMap";
    case CMapError::DamagedCompactForm: return "the compact CMap data is damaged";
  }
  std::unreachable();
}

std::u32string CMapText::to_u32string() const {
  std::u32string text(head_.begin(), head_.end());
  text.push_back(last_);
  return text;
}

std::string CMapText::to_utf8() const {
  std::string text;
  for (const char32_t c : head_) base::append_utf8(text, c);
  base::append_utf8(text, last_);
  return text;
}

CMap CMap::identity(WritingMode mode) {
  CMapBuilder builder;
  // One range from CID 0 over all two-byte codes makes each code its own CID: 0x1234 gives 0x1234.
  builder.add_codespace(2, 0x0000, 0xFFFF);
  builder.add_cid(2, 0x0000, 0xFFFF, 0);
  builder.set_writing_mode(mode);
  builder.set_system_info({{'A', 'd', 'o', 'b', 'e'}, {'I', 'd', 'e', 'n', 't', 'i', 't', 'y'}, 0});
  return std::move(builder).finish();
}

std::optional<std::uint32_t> CMap::lookup_cid(std::uint32_t code, std::size_t length) const noexcept {
  if (!fits(code, length)) return std::nullopt;
  // CID ranges come before notdef ranges and count up: with 0x20..0x7E from CID 1, code 0x41 gives
  // 1 + 33 = 34. In a notdef range all codes share one CID.
  if (const CidRange* range = find_range(cids_[length - 1], cid_windows_[length - 1], code, length))
    return range->value + (code - range->low);
  if (const CidRange* range = find_range(notdefs_[length - 1], notdef_windows_[length - 1], code, length))
    return range->value;
  return std::nullopt;
}

// Without a length, the shortest length that maps the code wins, notdef ranges included.
std::optional<std::uint32_t> CMap::lookup_cid(std::uint32_t code) const noexcept {
  for (std::size_t length = 1; length <= kMaxCodeLength; ++length) {
    if (const auto cid = lookup_cid(code, length)) return cid;
  }
  return std::nullopt;
}

std::optional<CMapText> CMap::lookup_unicode(std::uint32_t code, std::size_t length) const noexcept {
  if (!fits(code, length)) return std::nullopt;
  const UnicodeRange* range = find_range(unicode_[length - 1], unicode_windows_[length - 1], code, length);
  if (!range) return std::nullopt;
  return CMapText(std::span(text_pool_).subspan(range->head_offset, range->head_length),
                  counted_code_point(range->last, code - range->low));
}

std::optional<CMapText> CMap::lookup_unicode(std::uint32_t code) const noexcept {
  for (std::size_t length = 1; length <= kMaxCodeLength; ++length) {
    if (auto text = lookup_unicode(code, length)) return text;
  }
  return std::nullopt;
}

// Code space ranges do not count: a CMap that has nothing else is empty.
bool CMap::empty() const noexcept {
  const auto none = [](const auto& tables) {
    return std::all_of(tables.begin(), tables.end(), [](const auto& table) { return table.empty(); });
  };
  return none(cids_) && none(notdefs_) && none(unicode_);
}

}  // namespace quirelet::pdf_interpret
