/*
 * Computes a keyed 64-bit hash of a byte span. siphash13 mixes the two key halves into a four-word
 * state, feeds it eight-byte little-endian blocks, then a last block, and folds the state into one
 * word. Nothing is kept between calls.
 */
#include "quirelet/base/siphash.hpp"

#include <bit>

namespace quirelet::base {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void compress(std::uint64_t m) noexcept {
    v3 ^= m;
    round();  // c = 1
    v0 ^= m;
  }
};

std::uint64_t load_le(const std::uint8_t* p, std::size_t count) noexcept {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> data) noexcept {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = data.size() - data.size() % 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(data.data() + i, 8));
  // The last block is always compressed: zero to seven leftover bytes sit below the low byte of
  // the length. For 15 bytes that is bytes 8 to 14 under 0x0f.
  const std::uint64_t last = load_le(data.data() + whole, data.size() - whole) | (std::uint64_t{data.size()} << 56);
  s.compress(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();  // d = 3
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace quirelet::base
