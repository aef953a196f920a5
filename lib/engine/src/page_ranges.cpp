// Reading page-range texts for combining files: the print layer's grammar without page labels,
// subset or reversal.
#include "quirelet/engine/page_ranges.hpp"

#include "quirelet/print/page_ranges.hpp"

namespace quirelet::engine {

std::expected<std::vector<std::uint64_t>, std::string> parse_page_ranges(std::uint64_t page_count,
                                                                         std::string_view text) {
  auto pages = print::parse_page_ranges(page_count, text, {}, print::PageSubset::All, false);
  if (!pages) return std::unexpected(pages.error().fmt());
  return std::move(*pages);
}

}  // namespace quirelet::engine
