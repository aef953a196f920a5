// New key pairs for new digital IDs. Both kinds end in parse_private_key, so a generated key is
// the same record as a loaded one.
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "bignum.hpp"
#include "oids.hpp"
#include "openssl_context.hpp"
#include "quirelet/platform/secure_random.hpp"
#include "quirelet/sign/private_key.hpp"
#include "verify_detail.hpp"

namespace quirelet::sign {
namespace {

// Writing through a volatile pointer keeps the compiler from dropping the stores as dead when the
// buffer is about to be freed.
void wipe(Bytes& bytes) {
  volatile std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// The system's random source. Its failure is always reported with one fixed text: the source's
// own words differ from one system to the next and say nothing a signer could act on.
Result<void> fill_random(std::span<std::uint8_t> out) {
  if (!platform::fill_secure_random(out))
    return std::unexpected(SignError::crypto("no randomness: unexpected situation"));
  return {};
}

}  // namespace

Result<std::array<std::uint8_t, 16>> random_16_bytes() {
  std::array<std::uint8_t, 16> out{};
  auto filled = fill_random(out);
  if (!filled) return std::unexpected(filled.error());
  return out;
}

Result<SigningKey> generate_rsa_key(unsigned bits) {
  // Other sizes are refused before any key work, with the size in the message, such as "1024-bit
  // RSA keys".
  if (bits != 2048 && bits != 3072 && bits != 4096) {
    return std::unexpected(SignError::unsupported(std::to_string(bits) + "-bit RSA keys"));
  }
  detail::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) != 1 ||
      EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
    return std::unexpected(SignError::crypto("RSA key generation failed"));
  }
  // From here the smart pointer owns the key, so the returns below release it.
  detail::PkeyPtr key(raw);
  if (EVP_PKEY_get_bits(key.get()) < 2048 || EVP_PKEY_get_bits(key.get()) > 8192) {
    return std::unexpected(SignError::crypto("RSA key generation failed"));
  }
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key.get());
  unsigned char* encoded = nullptr;
  // A failed conversion leaves info null; the length of -1 then leads to the error below, and
  // freeing a null info does nothing.
  const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &encoded) : -1;
  PKCS8_PRIV_KEY_INFO_free(info);
  if (length <= 0) return std::unexpected(SignError::crypto("RSA key encoding failed"));
  Bytes pkcs8(encoded, encoded + length);
  // OpenSSL allocated this buffer and it holds the private key, so it is cleared as well as freed
  // once copied.
  OPENSSL_clear_free(encoded, static_cast<std::size_t>(length));
  auto result = parse_private_key(pkcs8);
  // Wiped after parsing, which reads from it, and whether or not the parsing succeeded.
  wipe(pkcs8);
  return result;
}

// Draws the private scalar, derives the public point, and wraps both as PKCS #8 so that
// parse_private_key can read them like a loaded key.
Result<SigningKey> generate_p256_key() {
  detail::BnCtx ctx(BN_CTX_new());
  detail::Group group = detail::curve_group(NID_X9_62_prime256v1);
  if (!ctx || !group) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  Bytes scalar(32);
  // Draws 32 bytes until they form a number from 1 to n-1. Drawing again keeps the accepted values
  // equally likely, which reducing modulo n would not. A refusal is rare, about one in 2^32,
  // because n is very close to 2^256.
  while (true) {
    if (auto filled = fill_random(scalar); !filled) {
      wipe(scalar);
      return std::unexpected(filled.error());
    }
    const detail::Bn d = detail::bn_from(scalar);
    if (d && !BN_is_zero(d.get()) && BN_cmp(d.get(), EC_GROUP_get0_order(group.get())) < 0) break;
  }
  detail::Bn d = detail::bn_from(scalar);
  detail::Point q(EC_POINT_new(group.get()));
  // An uncompressed P-256 point: one byte 04, then 32 bytes each for x and y.
  Bytes point(65);
  // Asks OpenSSL for constant-time arithmetic on this secret number; it has to be set before the
  // multiplication.
  BN_set_flags(d.get(), BN_FLG_CONSTTIME);
  if (!q || EC_POINT_mul(group.get(), q.get(), d.get(), nullptr, nullptr, ctx.get()) != 1 ||
      EC_POINT_point2oct(group.get(), q.get(), POINT_CONVERSION_UNCOMPRESSED, point.data(), 65, ctx.get()) != 65) {
    wipe(scalar);
    return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  }
  // The outer PKCS #8 structure has version 0, the inner EC private key version 1.
  const std::uint8_t zero[8] = {};
  const std::uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  // The inner structure holds version, scalar and, under tag [1], the public point. It leaves out
  // the curve, which the outer algorithm identifier names.
  Bytes ec_private =
      der_element(0x30, concat_bytes({ByteView(der_unsigned_integer(one)), ByteView(der_element(0x04, scalar)),
                                      ByteView(der_element(0xA1, encode_bit_string(point)))}));
  // Order matters here: version, algorithm (EC public key with the P-256 curve), then the inner
  // structure wrapped in an OCTET STRING.
  Bytes pkcs8 =
      der_element(0x30, concat_bytes({ByteView(der_unsigned_integer(zero)),
                                      ByteView(der_element(0x30, concat_bytes({ByteView(der_oid(oid::kEcPublicKey)),
                                                                               ByteView(der_oid(oid::kP256))}))),
                                      ByteView(der_element(0x04, ec_private))}));
  auto result = parse_private_key(pkcs8);
  wipe(scalar);
  wipe(ec_private);
  wipe(pkcs8);
  return result;
}

}  // namespace quirelet::sign
