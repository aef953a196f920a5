#include "quirelet/base/huge_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quirelet::base {
namespace {

// Whether the mapping of this process that holds `address` is marked for large pages ("hg"
// among its flags in /proc/self/smaps); nothing when no mapping holds it.
std::optional<bool> marked_for_huge_pages(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = at >= begin && at < end;
      continue;
    }
    if (inside && line.starts_with("VmFlags:")) return line.find(" hg") != std::string::npos;
  }
  return std::nullopt;
}

TEST(HugePages, ALargeArrayIsMarkedAndASmallOneIsNot) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this system hands out no large pages";
  }
  std::vector<std::uint32_t> large;
  reserve_large(large, (kHugePageWorthwhileBytes * 2) / sizeof(std::uint32_t));
  // The middle of the array lies in whole 2 MiB units, whatever the start.
  const void* middle = large.data() + large.capacity() / 2;
  EXPECT_EQ(marked_for_huge_pages(middle), true);

  std::vector<std::uint32_t> small;
  reserve_large(small, 1000);
  EXPECT_EQ(marked_for_huge_pages(small.data()), false);

  // The array works as any other.
  large.resize(large.capacity());
  std::iota(large.begin(), large.end(), std::uint32_t{0});
  EXPECT_EQ(large[12345], 12345u);
}

TEST(HugePages, AnArrayAlreadyLargeEnoughIsLeftAsItIs) {
  std::vector<std::uint32_t> items(100, 7);
  const std::uint32_t* before = items.data();
  reserve_large(items, 50);
  EXPECT_EQ(items.data(), before);
  EXPECT_EQ(items.size(), 100u);
}

}  // namespace
}  // namespace quirelet::base
