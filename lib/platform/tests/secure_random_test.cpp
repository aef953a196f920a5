#include "quirelet/platform/secure_random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quirelet::platform {
namespace {

TEST(SecureRandom, FillsWholeBuffersWithFreshBytes) {
  std::array<std::uint8_t, 32> a{};
  std::array<std::uint8_t, 32> b{};
  ASSERT_TRUE(fill_secure_random(a));
  ASSERT_TRUE(fill_secure_random(b));
  EXPECT_NE(a, b);  // 2^-256 chance of a false failure
  // A request larger than one getrandom call returns leaves no zero tail behind.
  std::vector<std::uint8_t> large(1 << 20, 0);
  ASSERT_TRUE(fill_secure_random(large));
  std::size_t zeros_at_end = 0;
  for (auto it = large.rbegin(); it != large.rend() && *it == 0; ++it) ++zeros_at_end;
  EXPECT_LT(zeros_at_end, 8u);
  EXPECT_TRUE(fill_secure_random({}));
}

}  // namespace
}  // namespace quirelet::platform
