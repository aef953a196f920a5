#pragma once
// The symmetric primitives of password-protected digital IDs, on OpenSSL: HMAC, PBKDF2 and CBC
// ciphers without their own padding handling (callers pad and check padding themselves).
#include <openssl/evp.h>

#include "quirelet/sign/der.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/secret.hpp"

namespace quirelet::sign {
const EVP_MD* evp_digest(DigestAlgorithm algorithm);
}

namespace quirelet::sign::detail {

[[nodiscard]] Bytes hmac(DigestAlgorithm digest, ByteView key, ByteView data);
// None when the implementation refuses the parameters (an iteration count of 0).
[[nodiscard]] std::optional<SecretBytes> pbkdf2(DigestAlgorithm prf, ByteView password, ByteView salt,
                                                std::uint32_t iterations, std::size_t length);

enum class CbcCipher : std::uint8_t { Aes128, Aes192, Aes256, DesEde3, Rc2 };
[[nodiscard]] std::size_t cbc_block_size(CbcCipher cipher) noexcept;
// Whole blocks in, whole blocks out; none when OpenSSL refuses the key, IV or data.
// `rc2_bits` is RC2's effective key size and is ignored for the other ciphers.
[[nodiscard]] std::optional<SecretBytes> cbc_raw(CbcCipher cipher, unsigned rc2_bits, ByteView key, ByteView iv,
                                                 ByteView data, bool encrypt);

}  // namespace quirelet::sign::detail
