// Page-range texts read against a page count taken from the first byte. Every index given back
// must name a page of the document, and a text naming nothing must be refused.
#include "quirelet/engine/page_ranges.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint64_t count = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto pages = quirelet::engine::parse_page_ranges(count, text);
  if (!pages) return 0;
  if (pages->empty()) __builtin_trap();
  for (const std::uint64_t page : *pages) {
    if (page >= count) __builtin_trap();
  }
  return 0;
}
