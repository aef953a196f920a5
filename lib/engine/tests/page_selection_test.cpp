/*
 * Checks how a list of zero-based page indices is narrowed by parity and by orientation, using the
 * page sizes the caller supplies.
 */
#include "quirelet/engine/page_selection.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quirelet::engine {
namespace {

render::PageInfo sized(float width, float height) {
  render::PageInfo page;
  page.width = width;
  page.height = height;
  return page;
}

// Parity 0 keeps both kinds, 1 keeps odd indices and 2 even ones, so index 0, the first page, goes
// with 2. Orientation 1 asks for width greater than height and 2 takes the rest, the 500 by 500
// page included. Index 7 lies beyond the four sizes and is dropped without an error.
TEST(PageSelection, KeepsPagesOfTheParityAndOrientationInInputOrder) {
  // Portrait, landscape, square, portrait.
  const std::vector<render::PageInfo> sizes = {sized(612, 792), sized(792, 612), sized(500, 500), sized(612, 792)};
  struct Case {
    const char* name;
    std::vector<std::uint64_t> pages;
    std::uint8_t parity;
    std::uint8_t orientation;
    std::vector<std::uint64_t> want;
  };
  const std::vector<Case> cases = {
      {"past the last page dropped", {0, 1, 2, 7}, 2, 0, {0, 2}},
      {"odd indices", {0, 1, 2, 3}, 1, 0, {1, 3}},
      {"input order kept", {3, 0, 2}, 0, 0, {3, 0, 2}},
      {"landscape drops the square", {0, 1, 2, 3}, 0, 1, {1}},
      {"portrait keeps the square", {0, 1, 2, 3}, 0, 2, {0, 2, 3}},
      {"both filters", {0, 1, 2, 3}, 2, 2, {0, 2}},
      {"nothing left", {1}, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(select_pages_by_orientation(sizes, c.pages, c.parity, c.orientation), c.want);
  }
}

}  // namespace
}  // namespace quirelet::engine
