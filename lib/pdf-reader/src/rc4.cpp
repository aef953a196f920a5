// RC4 as the standard security handler uses it: the key schedule, then the keystream XORed onto
// the data. The same call encrypts and decrypts.
#include <algorithm>
#include <numeric>
#include <utility>

#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

// XORs `data` in place with the keystream of `state`, which it moves on.
void apply_keystream(Rc4State& state, std::span<std::uint8_t> data) {
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  for (std::uint8_t& byte : data) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + state[i]);
    std::swap(state[i], state[j]);
    byte ^= state[static_cast<std::uint8_t>(state[i] + state[j])];
  }
}

}  // namespace

Rc4State rc4_schedule(ByteView key) {
  Rc4State state{};
  std::iota(state.begin(), state.end(), std::uint8_t{0});
  if (key.empty()) return state;  // never passed by the reader; the identity keeps it harmless
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < state.size(); ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
    std::swap(state[i], state[j]);
  }
  return state;
}

std::array<std::uint8_t, 16> rc4_apply_block(const Rc4State& state, ByteView block) {
  std::array<std::uint8_t, 16> out{};
  std::copy_n(block.begin(), std::min<std::size_t>(block.size(), out.size()), out.begin());
  Rc4State moving = state;
  apply_keystream(moving, out);
  return out;
}

Bytes rc4(ByteView key, ByteView data) {
  Bytes out(data.begin(), data.end());
  if (key.empty()) return out;
  Rc4State state = rc4_schedule(key);
  apply_keystream(state, out);
  return out;
}

}  // namespace quirelet::pdf_reader
