// RC4 as the standard security handler uses it, in the handler's own steps over the crypt
// library's cipher: the key schedule, then the keystream XORed onto the data.
#include <algorithm>

#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {

Rc4State rc4_schedule(ByteView key) {
  return crypt::rc4_key_schedule(key);
}

std::array<std::uint8_t, 16> rc4_apply_block(const Rc4State& state, ByteView block) {
  std::array<std::uint8_t, 16> out{};
  std::copy_n(block.begin(), std::min<std::size_t>(block.size(), out.size()), out.begin());
  crypt::rc4_xor_keystream(state, out);
  return out;
}

Bytes rc4(ByteView key, ByteView data) {
  return crypt::rc4(key, data);
}

}  // namespace quirelet::pdf_reader
