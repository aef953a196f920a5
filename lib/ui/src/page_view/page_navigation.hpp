#pragma once
// Where the page buttons and the typed page field of the view toolbar lead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "page_view/page_layout.hpp"

namespace quirelet::gui {

// The page a typed text names: a page label first (ASCII letters compared without case), else a
// page number from 1; none for anything else or a page past the end.
[[nodiscard]] std::optional<std::uint64_t> typed_page_target(std::string_view text, std::span<const std::string> labels,
                                                             std::uint64_t page_count);

// The first page of the next or previous spread in a two-page view, else the next or previous
// page (not clamped to the last page).
[[nodiscard]] std::uint64_t next_page_target(PageLayout layout, bool cover_page, std::uint64_t current);
[[nodiscard]] std::uint64_t previous_page_target(PageLayout layout, bool cover_page, std::uint64_t current);

}  // namespace quirelet::gui
