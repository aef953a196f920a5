// The print layer's page-range parser with labels, subsets and reversal. The first two bytes
// choose the page count, the subset, the reversal and whether the pages are labelled; the rest
// is the range text. Every index given back must name a page of the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/print/page_ranges.hpp"

namespace {

// Ranges repeat pages, so a short text over many pages could ask for billions of indices: the
// count and the text stay small enough that every input finishes quickly.
constexpr std::size_t kMaxText = 256;
constexpr std::uint64_t kMaxPages = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::print;
  if (size < 2 || size > kMaxText + 2) return 0;
  const std::uint64_t count = data[0] % (kMaxPages + 1);
  const auto subset = static_cast<PageSubset>(data[1] % 3);
  const bool reverse = (data[1] & 4) != 0;
  std::vector<std::string> labels;
  if ((data[1] & 8) != 0)
    for (std::uint64_t i = 0; i < count; ++i)
      labels.push_back(i % 2 == 0 ? "A-" + std::to_string(i) : std::to_string(count - i));
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto pages = parse_page_ranges(count, text, labels, subset, reverse);
  if (pages) {
    for (const std::uint64_t page : *pages)
      if (page >= count && count != 0) __builtin_trap();
    if (pages->empty()) __builtin_trap();
  } else if (pages.error().fmt().empty()) {
    __builtin_trap();
  }
  const auto selected = select_page_indices(count, {0, count / 2}, subset, reverse);
  if (selected)
    for (const std::uint64_t page : *selected)
      if (page >= count) __builtin_trap();
  return 0;
}
