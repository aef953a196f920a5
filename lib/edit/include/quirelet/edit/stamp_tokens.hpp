#pragma once
// Header and footer texts may hold tokens between "<<" and ">>" for the page number, the page
// count, today's date in ten forms and a Bates number with its own digits, prefix and suffix.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::edit {

struct StampDate {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
};

// The text with every recognised token replaced; others are written back as they stood.
[[nodiscard]] std::string expand_stamp_tokens(std::string_view text, std::uint32_t page_number,
                                              std::uint64_t page_count, std::uint64_t bates_number, StampDate date);

// The start number of the first Bates token in the boxes (in slot order), or none.
[[nodiscard]] std::optional<std::uint64_t> parse_bates_token(const std::vector<std::string>& boxes);

}  // namespace quirelet::edit
