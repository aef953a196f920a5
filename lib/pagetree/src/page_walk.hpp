#pragma once
// The page tree walk behind flatten_page_tree, with the one choice that differs between its
// callers: what becomes of a page object that /Kids list more than once.
#include <cstdint>
#include <vector>

#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::pagetree {

enum class RepeatedPages : std::uint8_t {
  Once,  // listed where it is first met (flatten_page_tree)
  Each,  // listed wherever it is met, as the renderer shows it
};

// flatten_page_tree, except that with RepeatedPages::Each a page met again is listed again (a
// node met again still is not walked twice) and the walk also stops after a million pages.
[[nodiscard]] std::vector<PageEntry> walk_pages(const cos::CosDocument& doc, RepeatedPages repeated);

}  // namespace quirelet::pagetree
