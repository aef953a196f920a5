/*
 * Checks which cached page texts page_texts_to_release gives up, given the cached pages, those on
 * screen, the current page, the selection's page and a searching flag. Results are compared sorted
 * or by size, so release order stays open.
 */
#include "page_view/page_text_keeping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace quirelet::gui {
namespace {

// Half-open range: first must not exceed end, or the unsigned difference wraps to a huge size.
std::vector<std::uint64_t> pages(std::uint64_t first, std::uint64_t end) {
  std::vector<std::uint64_t> out(end - first);
  std::iota(out.begin(), out.end(), first);
  return out;
}

std::vector<std::uint64_t> sorted(std::vector<std::uint64_t> v) {
  std::ranges::sort(v);
  return v;
}

TEST(PageTextKeeping, TheNearestTextsStayAndTheFarthestGo) {
  const std::vector<std::uint64_t> cached = pages(0, 100);
  std::vector<std::uint64_t> expected = pages(0, 18);
  const std::vector<std::uint64_t> beyond = pages(82, 100);
  expected.insert(expected.end(), beyond.begin(), beyond.end());
  // 64 kept around page 50: 50 ± 31, then 18 (the earlier of the two at distance 32).
  EXPECT_EQ(sorted(page_texts_to_release({cached, {}, 50, std::nullopt, false})), expected);

  // The pages on screen and the selection's page stay however far they are.
  const std::vector<std::uint64_t> shown{99};
  const auto kept_apart = sorted(page_texts_to_release({cached, shown, 50, std::uint64_t{0}, false}));
  EXPECT_EQ(std::ranges::count(kept_apart, 99), 0);
  EXPECT_EQ(std::ranges::count(kept_apart, 0), 0);
  // Both pages stay on top of the 64 nearest instead of displacing any: 36 releases become 34, so
  // 66 texts remain.
  EXPECT_EQ(kept_apart.size(), expected.size() - 2);
}

TEST(PageTextKeeping, NothingGoesWithinTheLimitOrWhileSearching) {
  const std::vector<std::uint64_t> few = pages(0, kKeptPageTexts);
  EXPECT_TRUE(page_texts_to_release({few, {}, 0, std::nullopt, false}).empty());
  const std::vector<std::uint64_t> many = pages(0, 500);
  EXPECT_TRUE(page_texts_to_release({many, {}, 0, std::nullopt, true}).empty());
  // Same input as above with only the searching flag cleared, so that flag alone held the releases
  // back.
  EXPECT_EQ(page_texts_to_release({many, {}, 0, std::nullopt, false}).size(), 500 - kKeptPageTexts);
}

}  // namespace
}  // namespace quirelet::gui
