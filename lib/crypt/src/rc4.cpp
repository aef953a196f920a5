#include <numeric>
#include <utility>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {

// RC4 is kept here rather than taken from OpenSSL: OpenSSL 3 moved it to the legacy provider,
// which a system may not ship or enable.

Rc4State rc4_key_schedule(ByteView key) {
  Rc4State state{};
  std::iota(state.begin(), state.end(), std::uint8_t{0});
  if (key.empty()) return state;
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < state.size(); ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
    std::swap(state[i], state[j]);
  }
  return state;
}

void rc4_xor_keystream(Rc4State state, std::span<std::uint8_t> data) {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (std::uint8_t& byte : data) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + state[a]);
    std::swap(state[a], state[b]);
    byte ^= state[static_cast<std::uint8_t>(state[a] + state[b])];
  }
}

Bytes rc4(ByteView key, ByteView data) {
  Bytes out(data.begin(), data.end());
  if (key.empty()) return out;
  rc4_xor_keystream(rc4_key_schedule(key), out);
  return out;
}

}  // namespace quirelet::crypt
