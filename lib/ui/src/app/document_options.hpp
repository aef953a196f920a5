#pragma once
// The value words of the options that act on the active document's tab, as the command line
// and ui.set give them.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirelet::gui {

// An unsigned decimal counted from 1 (a leading "+" allowed) as an index from 0; 0 stays 0.
[[nodiscard]] std::expected<std::uint64_t, std::string> parse_page_number(std::string_view text);
// Page numbers separated by ","; each number may have white space around it.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, std::string> parse_page_selection(std::string_view text);
// A percentage as a factor: every "%" at the end dropped, then a decimal number; not-a-number is
// refused as no number.
[[nodiscard]] std::expected<float, std::string> parse_percentage(std::string_view text);
// A view rotation: an unsigned number up to 65535 that is a multiple of 90, taken modulo 360.
[[nodiscard]] std::expected<std::uint16_t, std::string> parse_view_rotation(std::string_view text);
// "PAGE:INDEX", both counted from 1 (white space around each allowed), as indices from 0.
[[nodiscard]] std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> parse_comment_position(
    std::string_view text);

}  // namespace quirelet::gui
