#pragma once
// Access to OpenSSL's primitives. Digests and ciphers come from the default provider; RC2,
// which only OpenSSL's legacy provider has, is fetched from a private library context so the
// process-wide default stays untouched.
#include <openssl/evp.h>

#include <memory>

namespace quirelet::sign::detail {

// The digest implementation with that OpenSSL name; null when OpenSSL lacks it.
const EVP_MD* fetch_digest(const char* name);
// A cipher from the default provider, or from the private legacy context when `legacy`.
const EVP_CIPHER* fetch_cipher(const char* name, bool legacy);

struct PkeyFree {
  void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

}  // namespace quirelet::sign::detail
