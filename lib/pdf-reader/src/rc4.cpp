// RC4 as the standard security handler uses it. The bulk cipher is the object layer's; the
// schedule and the single-block form serve the password checks of revisions 3 and 4.
#include <numeric>
#include <utility>

#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {

Rc4State rc4_schedule(ByteView key) noexcept {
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

std::array<std::uint8_t, 16> rc4_apply_block(const Rc4State& scheduled,
                                             std::span<const std::uint8_t, 16> block) noexcept {
  Rc4State state = scheduled;
  std::array<std::uint8_t, 16> out{};
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  for (std::size_t n = 0; n < block.size(); ++n) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + state[i]);
    std::swap(state[i], state[j]);
    out[n] = block[n] ^ state[static_cast<std::uint8_t>(state[i] + state[j])];
  }
  return out;
}

Bytes rc4(ByteView key, ByteView data) {
  return crypt::rc4(key, data);
}

}  // namespace quirelet::pdf_reader
