/*
 * Encrypts and decrypts byte strings with AES in CBC mode through OpenSSL. Both entry points
 * settle the padding themselves and pass whole 16-byte blocks to one shared routine, which picks
 * the cipher from the key length and returns as many bytes as it was given. A failing OpenSSL call
 * ends the process, so callers have no error to handle.
 */
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "quirelet/crypt/primitives.hpp"

namespace quirelet::crypt {
namespace {

constexpr std::size_t kBlock = 16;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Short keys are completed with zeros rather than refused: a 40-bit file key gives a 10-byte
// AES-128 object key that readers everywhere complete this way.
struct AesKey {
  std::array<std::uint8_t, 32> bytes{};
  const EVP_CIPHER* cipher = nullptr;
};
AesKey make_key(ByteView key) {
  AesKey out;
  // There is no 192-bit case: a 24-byte key is cut to its first 16 bytes and used with AES-128.
  if (key.size() >= 32) {
    std::copy_n(key.begin(), 32, out.bytes.begin());
    out.cipher = EVP_aes_256_cbc();
  } else {
    std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 16), out.bytes.begin());
    out.cipher = EVP_aes_128_cbc();
  }
  return out;
}

std::array<std::uint8_t, kBlock> make_iv(ByteView iv) {
  std::array<std::uint8_t, kBlock> out{};
  // An empty vector becomes 16 zero bytes, which authenticate_r6 relies on when it passes {}.
  std::copy_n(iv.begin(), std::min(iv.size(), kBlock), out.begin());
  return out;
}

// Runs whole blocks through the cipher with OpenSSL's own padding off; our callers decide the
// padding. Only allocation failure can make OpenSSL fail here.
Bytes run_blocks(ByteView key, ByteView iv, ByteView blocks, bool encrypt) {
  const AesKey aes = make_key(key);
  const auto vector = make_iv(iv);
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), aes.cipher, nullptr, aes.bytes.data(), vector.data(), encrypt ? 1 : 0) != 1)
    std::abort();
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // OpenSSL may write up to one block more than its input, hence the spare block; the resize below
  // drops it.
  Bytes out(blocks.size() + kBlock);
  int written = 0;
  int final_written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, blocks.data(), static_cast<int>(blocks.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final_written) != 1)
    std::abort();
  out.resize(static_cast<std::size_t>(written + final_written));
  return out;
}

}  // namespace

Bytes aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plain, Padding padding) {
  Bytes input(plain.begin(), plain.end());
  if (padding == Padding::Pkcs7) {
    // 20 bytes get 12 bytes of value 12. 32 bytes get a whole extra block of 16s, so decryption
    // finds padding to remove in that case too.
    const std::size_t pad = kBlock - plain.size() % kBlock;
    input.insert(input.end(), pad, static_cast<std::uint8_t>(pad));
  } else if (input.size() % kBlock != 0) {
    input.resize(input.size() + kBlock - input.size() % kBlock, 0);
  }
  return run_blocks(key, iv, input, true);
}

Bytes aes_cbc_decrypt(ByteView key, ByteView iv, ByteView cipher, Padding padding) {
  // A trailing partial block is dropped, since the cipher runs with padding off and takes only
  // whole blocks: of 37 bytes, 32 are decrypted.
  Bytes out = run_blocks(key, iv, cipher.first(cipher.size() - cipher.size() % kBlock), false);
  if (padding == Padding::Pkcs7 && !out.empty()) {
    const std::uint8_t pad = out.back();
    // If the tail is not well-formed padding, the plaintext is returned whole instead of being
    // reported as an error.
    if (pad >= 1 && pad <= kBlock && pad <= out.size() &&
        std::all_of(out.end() - pad, out.end(), [pad](std::uint8_t b) { return b == pad; }))
      out.resize(out.size() - pad);
  }
  return out;
}

}  // namespace quirelet::crypt
