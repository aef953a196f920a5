#include <numeric>
#include <utility>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {

// RC4 is kept here rather than taken from OpenSSL: OpenSSL 3 moved it to the legacy provider,
// which a system may not ship or enable.
Bytes rc4(ByteView key, ByteView data) {
  Bytes out(data.begin(), data.end());
  if (key.empty()) return out;
  std::array<std::uint8_t, 256> state{};
  std::iota(state.begin(), state.end(), std::uint8_t{0});
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
    std::swap(state[i], state[j]);
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (std::uint8_t& byte : out) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + state[a]);
    std::swap(state[a], state[b]);
    byte ^= state[static_cast<std::uint8_t>(state[a] + state[b])];
  }
  return out;
}

}  // namespace quirelet::crypt
