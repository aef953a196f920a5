#pragma once
// Pages named as text ("1-3, 6, 9-", labels such as "iv" or "A-1") or as a list of indices,
// with the odd/even subset and the reversal of the print dialog.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/print/print_error.hpp"

namespace quirelet::print {

enum class PageSubset : std::uint8_t { All = 0, Odd = 1, Even = 2 };

using PageIndices = std::vector<std::uint64_t>;

// 0-based indices in the order the text names them, repeats kept, backward ranges backwards.
// An absent or blank text names every page.
[[nodiscard]] std::expected<PageIndices, PrintError> parse_page_ranges(std::uint64_t page_count,
                                                                       std::optional<std::string_view> text,
                                                                       const std::vector<std::string>& labels,
                                                                       PageSubset subset, bool reverse);
[[nodiscard]] std::expected<PageIndices, PrintError> select_page_indices(std::uint64_t page_count,
                                                                         const PageIndices& indices, PageSubset subset,
                                                                         bool reverse);
// One trimmed item: a page label first, then a decimal page number from 1 to the count.
[[nodiscard]] std::expected<std::uint64_t, PrintError> resolve_page_token(std::string_view item,
                                                                          std::uint64_t page_count,
                                                                          const std::vector<std::string>& labels);
[[nodiscard]] std::expected<PageIndices, PrintError> apply_subset_and_reverse(PageIndices pages, PageSubset subset,
                                                                              bool reverse);

}  // namespace quirelet::print
