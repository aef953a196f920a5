// Fuzz target for the CMap parser: CMap programs and the compact binary form, with usecmap
// answered from the input itself (so chains and cycles of any depth are tried), from the
// predefined CMaps, or not at all.
// Invariants: every table of the result is sorted by code with no two ranges overlapping, its
// codes fit their length, every Unicode text lies inside the text pool, and no CMap holds more
// ranges than the parser's budget.
//
// Input layout: byte 0 picks the resolver (see the switch), the rest is the CMap data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/cmap_predefined.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace {

using namespace quirelet::pdf_interpret;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::uint64_t max_code(std::size_t length) {
  return (std::uint64_t{1} << (8 * length)) - 1;
}

template <typename Range>
std::size_t check_table(const std::vector<Range>& table, std::size_t length) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    check(table[i].low <= table[i].high && table[i].high <= max_code(length));
    if (i > 0) check(table[i - 1].high < table[i].low);
  }
  return table.size();
}

void check_cmap(const CMap& cmap) {
  std::size_t ranges = cmap.codespace_ranges().size();
  for (std::size_t i = 0; i < CMap::kMaxCodeLength; ++i) {
    ranges += check_table(cmap.cid_ranges()[i], i + 1);
    ranges += check_table(cmap.notdef_ranges()[i], i + 1);
    ranges += check_table(cmap.unicode_ranges()[i], i + 1);
    for (const CMap::UnicodeRange& range : cmap.unicode_ranges()[i]) {
      check(std::uint64_t{range.head_offset} + range.head_length <= cmap.text_pool().size());
      const auto text = cmap.lookup_unicode(range.high, i + 1);
      check(text.has_value() && text->size() == range.head_length + 1);
    }
    for (const CMap::CidRange& range : cmap.cid_ranges()[i]) check(cmap.lookup_cid(range.low, i + 1).has_value());
  }
  check(ranges <= (std::size_t{1} << 20));
  for (std::uint32_t code = 0; code < 0x200; ++code) {
    (void)cmap.lookup_cid(code);
    if (const auto text = cmap.lookup_unicode(code)) (void)text->to_utf8();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const quirelet::base::SharedBytes self(std::vector<std::uint8_t>(input.begin(), input.end()));
  CMapResolver resolver;
  switch (data[0] % 3) {
    case 0:
      resolver = CMapResolver([](const CMapName&) { return std::optional<quirelet::base::SharedBytes>(); });
      break;
    case 1: resolver = CMapResolver([self](const CMapName&) { return std::optional(self); }); break;
    default: resolver = CMapResolver([](const CMapName& name) { return predefined_cmap_data(name); }); break;
  }
  const auto cmap = parse_cmap(input, resolver);
  if (cmap) check_cmap(*cmap);
  return 0;
}
