#pragma once
// Moving pages by dragging their thumbnails: where a drop lands and what it changes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::gui {

// The insertion index for a pointer at `y`: the number of thumbnails whose vertical centre is at
// or above it. `centres` are in page order and so ascending.
[[nodiscard]] std::uint64_t drop_insertion_index(std::span<const float> centres, float y);

struct PageDrop {
  // The dragged pages, ascending without repeats, and where the first of them goes once they
  // have been taken out.
  std::vector<std::uint64_t> pages;
  std::uint64_t destination = 0;
  std::uint64_t current_page = 0;
  std::vector<std::uint64_t> selection;
};

// What dropping `dragged` at insertion index `insertion` does to a view on `current_page`; none
// when the pages would stay where they are.
[[nodiscard]] std::optional<PageDrop> plan_page_drop(std::vector<std::uint64_t> dragged, std::uint64_t insertion,
                                                     std::uint64_t current_page);

}  // namespace quirelet::gui
