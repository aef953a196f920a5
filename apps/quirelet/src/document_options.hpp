#pragma once
// The value words of the options that act on the active document's tab, as the command line
// and ui.set give them.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::gui {

// An unsigned decimal counted from 1 (a leading "+" allowed) as an index from 0; 0 stays 0.
[[nodiscard]] std::expected<std::uint64_t, std::string> parse_page_number(std::string_view text);
// Page numbers separated by ","; each number may have white space around it.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, std::string> parse_page_selection(std::string_view text);

}  // namespace quirelet::gui
