// The radix sort gives what a stable comparison sort gives, for keys of every width and spread.
#include "quirelet/base/radix_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quirelet::base {
namespace {

struct Item {
  std::uint64_t key;
  std::uint32_t order;  // the position before sorting, to see ties keep their order
  std::string payload;  // moved, not copied, along with the item
  friend bool operator==(const Item&, const Item&) = default;
};

struct Case {
  const char* name;
  std::size_t count;
  std::uint64_t mask;  // the bits of the key that vary; the others are those of `fixed`
  std::uint64_t fixed;
};

std::vector<Item> items_of(const Case& c, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Item> items;
  for (std::size_t i = 0; i < c.count; ++i) {
    items.push_back(Item{(random() & c.mask) | (c.fixed & ~c.mask), static_cast<std::uint32_t>(i),
                         std::to_string(i) + " a payload longer than a short string"});
  }
  return items;
}

TEST(RadixSort, MatchesAStableSortForKeysOfEverySpread) {
  const Case cases[] = {
      {"empty", 0, ~0ULL, 0},
      {"one", 1, ~0ULL, 0},
      {"below the counting size", 200, 0xff, 0},
      {"every bit varies", 5000, ~0ULL, 0},
      {"many ties", 5000, 0x7, 0},
      {"all equal", 3000, 0, 0x1234'5678'9abc'def0ULL},
      {"only high bits vary", 4000, 0xff00'0000'0000'0000ULL, 0x00ff'ffff'ffff'ffffULL},
      {"a gap of fixed bytes", 4000, 0xff00'0000'0000'ff0fULL, 0x0012'3456'789a'0000ULL},
  };
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      std::vector<Item> items = items_of(c, seed);
      std::vector<Item> expected = items;
      std::ranges::stable_sort(expected, {}, &Item::key);
      std::vector<Item> scratch;
      radix_sort(items, [](const Item& item) { return item.key; }, scratch);
      EXPECT_EQ(items, expected) << c.name << ", seed " << seed;
    }
  }
}

TEST(RadixSort, NarrowKeysAndSortingOnTwoKeysLeastSignificantFirst) {
  std::vector<Item> items = items_of({"", 6000, ~0ULL, 0}, 7);
  std::vector<Item> expected = items;
  // Major key: the low 4 bits; minor key: bits 8 to 23. Both narrower than the item's key.
  const auto major = [](const Item& item) { return static_cast<std::uint8_t>(item.key & 0xf); };
  const auto minor = [](const Item& item) { return static_cast<std::uint16_t>(item.key >> 8); };
  std::ranges::stable_sort(expected, [&](const Item& a, const Item& b) {
    return major(a) != major(b) ? major(a) < major(b) : minor(a) < minor(b);
  });
  std::vector<Item> scratch;
  radix_sort(items, minor, scratch);
  radix_sort(items, major, scratch);
  EXPECT_EQ(items, expected);
}

}  // namespace
}  // namespace quirelet::base
