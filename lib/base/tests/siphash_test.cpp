// SipHash-1-3 against the reference vectors (key 00 01 … 0f, messages 00 01 … of growing
// length) and against Python's string hash, which is SipHash-1-3 under a zero key when its seed
// is 0.
#include "quirelet/base/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quirelet::base {
namespace {

std::vector<std::uint8_t> counting(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(SipHash13, MatchesTheReferenceVectors) {
  constexpr std::uint64_t k0 = 0x0706050403020100ULL;
  constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  // Lengths around the eight-byte block: none, a partial block, one whole block, one and a part.
  for (const Case& c : {Case{0, 0xabac0158050fc4dcULL}, Case{1, 0xc9f49bf37d57ca93ULL}, Case{8, 0x369095118d299a8eULL},
                        Case{15, 0xd320d86d2a519956ULL}}) {
    EXPECT_EQ(siphash13(k0, k1, counting(c.length)), c.hash) << c.length << " bytes";
  }
  EXPECT_EQ(siphash13(0, 0, counting(1)), 0x68a914128e01e473ULL);
  EXPECT_EQ(siphash13(0, 0, counting(8)), 0xead411e67ebe2eeaULL);
  EXPECT_EQ(siphash13(0, 0, counting(15)), 0xf30eb725bb91c9eaULL);
}

}  // namespace
}  // namespace quirelet::base
