#pragma once
// Page-range texts such as "1-3, 6, 9-" as the combine of several files reads them: page numbers,
// ranges with a hyphen and open ends, items separated by commas or semicolons.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::engine {

// 0-based page indices in the order the text names them, repeats kept; a backward range runs
// backwards. An empty or blank text names every page. Errors: "page {n} is out of range
// (1–{count})", "{item} is not a page number or label", and "there are no pages to print" when
// the text names nothing.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, std::string> parse_page_ranges(std::uint64_t page_count,
                                                                                       std::string_view text);

}  // namespace quirelet::engine
