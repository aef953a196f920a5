/*
 * Checks that the reported available memory is present, above zero and no larger than physical
 * memory, computed as page count times page size.
 */
#include "quirelet/platform/available_memory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quirelet::platform {
namespace {

TEST(AvailableMemory, IsSomeOfThePhysicalMemory) {
  const auto available = available_memory_bytes();
  ASSERT_TRUE(available);
  const std::uint64_t physical = std::uint64_t(::sysconf(_SC_PHYS_PAGES)) * std::uint64_t(::sysconf(_SC_PAGESIZE));
  EXPECT_GT(*available, 0u);
  EXPECT_LE(*available, physical);
}

}  // namespace
}  // namespace quirelet::platform
