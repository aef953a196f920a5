/*
 * Wraps OpenSSL's HMAC, PBKDF2 and CBC calls behind byte views and owned buffers. The functions
 * share no state of their own; cbc_raw picks its cipher through a lookup, checks the sizes, and
 * then runs a context that lives for one call. Refused parameters in key derivation and encryption
 * come back as an empty optional, while a failing HMAC ends the process.
 */
#include "primitives.hpp"

#include <openssl/hmac.h>

#include <memory>

#include "openssl_context.hpp"

namespace quirelet::sign::detail {
namespace {

// Lets a unique_ptr own the context, so the early returns in cbc_raw release it too.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};

// The caller borrows the pointer and does not free it. A null result is turned into nullopt by
// cbc_raw.
const EVP_CIPHER* cipher_for(CbcCipher cipher) {
  switch (cipher) {
    case CbcCipher::Aes128: return fetch_cipher("AES-128-CBC", false);
    case CbcCipher::Aes192: return fetch_cipher("AES-192-CBC", false);
    case CbcCipher::Aes256: return fetch_cipher("AES-256-CBC", false);
    case CbcCipher::DesEde3: return fetch_cipher("DES-EDE3-CBC", false);
    case CbcCipher::Rc2: return fetch_cipher("RC2-CBC", true);
  }
  return nullptr;
}

}  // namespace

Bytes hmac(DigestAlgorithm digest, ByteView key, ByteView data) {
  Bytes out(digest.output_len());
  unsigned int length = 0;
  static constexpr std::uint8_t kEmpty = 0;
  // HMAC() with a null key pointer would take a fresh random key; an empty key must stay empty.
  const std::uint8_t* key_data = key.empty() ? &kEmpty : key.data();
  // The placeholder byte is not read, because the length passed along is still 0.
  const std::uint8_t* input = data.empty() ? &kEmpty : data.data();
  if (HMAC(evp_digest(digest), key_data, static_cast<int>(key.size()), input, data.size(), out.data(), &length) ==
          nullptr ||
      length != out.size()) {
    std::abort();  // the digests offered here are always present
  }
  return out;
}

std::optional<SecretBytes> pbkdf2(DigestAlgorithm prf, ByteView password, ByteView salt, std::uint32_t iterations,
                                  std::size_t length) {
  SecretBytes out(length);
  static constexpr char kEmpty = 0;
  const char* pass = password.empty() ? &kEmpty : reinterpret_cast<const char*>(password.data());
  // The range test comes first because OpenSSL takes the count as an int: 0x80000000 would turn
  // negative in the cast below.
  if (iterations == 0 || iterations > static_cast<std::uint32_t>(INT32_MAX) ||
      PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), evp_digest(prf), static_cast<int>(length), out.data()) != 1) {
    return std::nullopt;
  }
  return out;
}

std::size_t cbc_block_size(CbcCipher cipher) noexcept {
  return cipher == CbcCipher::Aes128 || cipher == CbcCipher::Aes192 || cipher == CbcCipher::Aes256 ? 16 : 8;
}

std::optional<SecretBytes> cbc_raw(CbcCipher cipher, unsigned rc2_bits, ByteView key, ByteView iv, ByteView data,
                                   bool encrypt) {
  const EVP_CIPHER* evp = cipher_for(cipher);
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  // OpenSSL receives the IV as a bare pointer without a length, so a short one would be read past
  // its end. With padding off, a partial block could not be finished either.
  if (evp == nullptr || !ctx || iv.size() != cbc_block_size(cipher) || data.size() % cbc_block_size(cipher) != 0) {
    return std::nullopt;
  }
  const int enc = encrypt ? 1 : 0;
  // Sets the cipher without a key first, because RC2's key length and effective bits must be in
  // place before the key is loaded.
  if (EVP_CipherInit_ex(ctx.get(), evp, nullptr, nullptr, nullptr, enc) != 1) return std::nullopt;
  if (cipher == CbcCipher::Rc2) {
    if (EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(key.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_SET_RC2_KEY_BITS, static_cast<int>(rc2_bits), nullptr) != 1) {
      return std::nullopt;
    }
  } else if (static_cast<std::size_t>(EVP_CIPHER_get_key_length(evp)) != key.size()) {
    return std::nullopt;
  }
  // Padding is switched off before any data goes in; otherwise encryption would append a block and
  // decryption would check and strip one.
  if (EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data(), enc) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return std::nullopt;
  }
  // One spare block leaves room for what OpenSSL may write; the final resize cuts the buffer to
  // the bytes produced.
  SecretBytes out(data.size() + cbc_block_size(cipher));
  int written = 0;
  int last = 0;
  // Empty input skips the update, since its data pointer may be null, and yields an empty result.
  if (!data.empty() &&
      EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1) {
    return std::nullopt;
  }
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace quirelet::sign::detail
