#pragma once
// Private keys of digital IDs: read from unencrypted PKCS #8, made new, and used to sign.
#include <array>
#include <memory>
#include <variant>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/secret.hpp"

struct evp_pkey_st;

namespace quirelet::platform {
class StoreKey;
}  // namespace quirelet::platform

namespace quirelet::sign {

// A key kept by the certificate store's key provider, shared by reference count between all
// copies of a store key and freed through the provider with its last reference.
using StoreKeyHandle = std::shared_ptr<const platform::StoreKey>;

// The signer behind a store key: the certificate's public key, which decides how to sign, and
// the provider's key handle. Signs through `sign_with_windows_store` (windows_store.hpp).
struct StoreSigner {
  KeyAlgorithm public_key;
  StoreKeyHandle key;
};

// An RSA key pair held by the RSA back end; freed through it.
struct RsaSecret {
  std::shared_ptr<evp_pkey_st> key;
};

// A private EC scalar with its public point. The scalar is wiped when the last copy goes.
template <std::size_t Size>
class EcSecret {
 public:
  EcSecret(const std::array<std::uint8_t, Size>& scalar, Bytes point) : point_(std::move(point)) {
    scalar_ = std::shared_ptr<std::array<std::uint8_t, Size>>(new std::array<std::uint8_t, Size>(scalar), [](auto* s) {
      volatile std::uint8_t* p = s->data();
      for (std::size_t i = 0; i < Size; ++i) p[i] = 0;
      delete s;
    });
  }
  [[nodiscard]] const std::array<std::uint8_t, Size>& scalar() const noexcept { return *scalar_; }
  [[nodiscard]] const Bytes& point() const noexcept { return point_; }

 private:
  std::shared_ptr<const std::array<std::uint8_t, Size>> scalar_;
  Bytes point_;
};
using P256 = EcSecret<32>;
using P384 = EcSecret<48>;

struct SigningKey {
  std::variant<RsaSecret, P256, P384, std::shared_ptr<const StoreSigner>> secret;
  KeyAlgorithm public_key;
  SecretBytes encoding;  // the PKCS #8 bytes the key came from, wiped on release; empty for a store key
};

[[nodiscard]] Result<SigningKey> parse_private_key(ByteView der);

// 2048, 3072 or 4096 bits, exponent 65537.
[[nodiscard]] Result<SigningKey> generate_rsa_key(unsigned bits);
[[nodiscard]] Result<SigningKey> generate_p256_key();
[[nodiscard]] Result<std::array<std::uint8_t, 16>> random_16_bytes();

// Signs `data` hashed with `digest` (SHA-256, SHA-384 or SHA-512): PKCS #1 v1.5 for RSA,
// deterministic ECDSA (RFC 6979) in DER for P-256 and P-384.
[[nodiscard]] Result<Bytes> sign_digest(const SigningKey& key, DigestAlgorithm digest, ByteView data);
[[nodiscard]] Bytes signature_algorithm_identifier(const SigningKey& key, DigestAlgorithm digest);

}  // namespace quirelet::sign
