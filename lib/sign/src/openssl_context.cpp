#include "openssl_context.hpp"

#include <openssl/provider.h>

#include <array>
#include <mutex>
#include <string_view>

namespace quirelet::sign::detail {
namespace {

// Set up once and never changed afterwards; OpenSSL's objects are safe to share between threads.
struct LegacyContext {
  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* base = nullptr;

  LegacyContext() {
    context = OSSL_LIB_CTX_new();
    if (context != nullptr) {
      legacy = OSSL_PROVIDER_load(context, "legacy");
      base = OSSL_PROVIDER_load(context, "default");
    }
  }
  ~LegacyContext() {
    if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
    if (base != nullptr) OSSL_PROVIDER_unload(base);
    OSSL_LIB_CTX_free(context);
  }
};

const LegacyContext& legacy_context() {
  static const LegacyContext instance;
  return instance;
}

}  // namespace

const EVP_MD* fetch_digest(const char* name) {
  if (const EVP_MD* found = EVP_get_digestbyname(name)) return found;
  // RIPEMD-160 lives in the legacy provider before OpenSSL 3.0.7; fetched there once and kept for
  // the process, as the legacy ciphers are.
  static EVP_MD* const kRipemd160 = [] {
    const auto& ctx = legacy_context();
    return ctx.context ? EVP_MD_fetch(ctx.context, "RIPEMD160", nullptr) : nullptr;
  }();
  return std::string_view(name) == "RIPEMD160" ? kRipemd160 : nullptr;
}

const EVP_CIPHER* fetch_cipher(const char* name, bool legacy) {
  if (!legacy) return EVP_get_cipherbyname(name);
  // Fetched objects are reference counted; each name is fetched once and kept for the process.
  static const std::array<std::pair<std::string_view, EVP_CIPHER*>, 2> kLegacy = [] {
    const auto& ctx = legacy_context();
    return std::array<std::pair<std::string_view, EVP_CIPHER*>, 2>{{
        {"RC2-CBC", ctx.context ? EVP_CIPHER_fetch(ctx.context, "RC2-CBC", nullptr) : nullptr},
        {"RC2-40-CBC", ctx.context ? EVP_CIPHER_fetch(ctx.context, "RC2-40-CBC", nullptr) : nullptr},
    }};
  }();
  for (const auto& [cipher_name, cipher] : kLegacy) {
    if (cipher_name == name) return cipher;
  }
  return nullptr;
}

}  // namespace quirelet::sign::detail
