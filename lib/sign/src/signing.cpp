// Making signatures: PKCS #1 v1.5 through the RSA back end, and ECDSA with deterministic
// nonces (RFC 6979) on OpenSSL's constant-time curve arithmetic. The nonce HMAC follows the
// curve (SHA-256 for P-256, SHA-384 for P-384), whatever hash the message uses.
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include "oids.hpp"
#include "openssl_context.hpp"
#include "primitives.hpp"
#include "quirelet/sign/private_key.hpp"
#include "quirelet/sign/windows_store.hpp"
#include "verify_detail.hpp"

namespace quirelet::sign {
namespace {

using namespace detail;

// The pieces are joined in the order given and authenticated as one message, so their order at
// each call is part of the nonce derivation.
Bytes hmac(DigestAlgorithm digest, ByteView key, std::initializer_list<ByteView> pieces) {
  return detail::hmac(digest, key, concat_bytes(pieces));
}

// The leftmost `bytes` bytes of a hash as a number: bits2int for the whole-byte orders of
// P-256 and P-384.
Bn bits2int(ByteView h, std::size_t bytes) {
  return bn_from(h.first(std::min(h.size(), bytes)));
}

// Both numbers are first written out at the full width of the curve order, 32 bytes for P-256 and
// 48 for P-384, then wrapped as the two INTEGERs of one SEQUENCE, r before s.
Bytes der_ecdsa_value(const BIGNUM* r, const BIGNUM* s, std::size_t size) {
  const Bytes rb = *bn_bytes(r, size);
  const Bytes sb = *bn_bytes(s, size);
  return der_sequence({der_unsigned_integer(rb), der_unsigned_integer(sb)});
}

// Hashes `data` itself, derives the nonce from the key and that hash, and computes the signature
// pair. Nothing random goes in, so the same key, digest and data give the same signature each
// time. `Size` is the byte length of both the scalar and the curve order, and picks the curve and
// the nonce hash.
template <std::size_t Size>
Result<Bytes> sign_ecdsa(const EcSecret<Size>& secret, DigestAlgorithm digest, ByteView data) {
  const int nid = Size == 32 ? NID_X9_62_prime256v1 : NID_secp384r1;
  const DigestAlgorithm nonce_hash = Size == 32 ? DigestAlgorithm::Sha256 : DigestAlgorithm::Sha384;
  const std::size_t hlen = nonce_hash.output_len();
  BnCtx ctx(BN_CTX_new());
  Group group = curve_group(nid);
  if (!ctx || !group) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  const BIGNUM* n = EC_GROUP_get0_order(group.get());
  const Bytes h = compute_digest(digest, data);
  const Bn z = digest_number(h, Size, n, ctx.get());
  const Bn d = bn_from(secret.scalar());
  if (!z || !d) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  // The flag asks OpenSSL for its constant-time paths and has to be set before the private scalar
  // takes part in any arithmetic.
  BN_set_flags(d.get(), BN_FLG_CONSTTIME);
  const Bytes h_octets = *bn_bytes(z.get(), Size);  // bits2octets(h): bits2int(h) mod n

  // RFC 6979 starts from V filled with 0x01 and K with 0x00, then mixes the private scalar and the
  // reduced hash in twice, first behind a 0x00 separator and then behind 0x01. V is recomputed
  // after each change of K; another order would give other nonces.
  Bytes v(hlen, 0x01);
  Bytes k_mac(hlen, 0x00);
  const std::uint8_t zero[1] = {0x00};
  const std::uint8_t one[1] = {0x01};
  const ByteView x(secret.scalar());
  k_mac = hmac(nonce_hash, k_mac, {v, zero, x, h_octets});
  v = hmac(nonce_hash, k_mac, {v});
  k_mac = hmac(nonce_hash, k_mac, {v, one, x, h_octets});
  v = hmac(nonce_hash, k_mac, {v});

  Bn k = new_bn(), r = new_bn(), s = new_bn(), k_inverse = new_bn(), rd = new_bn();
  Point big_r(EC_POINT_new(group.get()));
  if (!k || !r || !s || !k_inverse || !rd || !big_r) return std::unexpected(SignError::crypto("out of memory"));
  while (true) {
    Bytes t;
    // One round is enough for both curves, since the nonce hash yields exactly `Size` bytes: 32 of
    // 32 for P-256, 48 of 48 for P-384.
    while (t.size() < Size) {
      v = hmac(nonce_hash, k_mac, {v});
      t.insert(t.end(), v.begin(), v.end());
    }
    k = bits2int(t, Size);
    // bits2int returns a new number on each pass, so the flag must be set again for each
    // candidate.
    BN_set_flags(k.get(), BN_FLG_CONSTTIME);
    // A candidate of zero or not below n is thrown away rather than reduced modulo n, because
    // reduction would favour some nonces over others.
    const bool in_range = !BN_is_zero(k.get()) && BN_cmp(k.get(), n) < 0;
    // The chain stops at the first step that fails. It computes r as the x coordinate of k*G mod
    // n, then s = (z + r*d) / k mod n; each step uses results of the ones before it, and a zero r
    // or s rejects the candidate.
    if (in_range && EC_POINT_mul(group.get(), big_r.get(), k.get(), nullptr, nullptr, ctx.get()) == 1 &&
        EC_POINT_get_affine_coordinates(group.get(), big_r.get(), r.get(), nullptr, ctx.get()) == 1 &&
        BN_nnmod(r.get(), r.get(), n, ctx.get()) == 1 && !BN_is_zero(r.get()) &&
        BN_mod_inverse(k_inverse.get(), k.get(), n, ctx.get()) != nullptr &&
        BN_mod_mul(rd.get(), r.get(), d.get(), n, ctx.get()) == 1 &&
        BN_mod_add(s.get(), z.get(), rd.get(), n, ctx.get()) == 1 &&
        BN_mod_mul(s.get(), s.get(), k_inverse.get(), n, ctx.get()) == 1 && !BN_is_zero(s.get())) {
      return der_ecdsa_value(r.get(), s.get(), Size);
    }
    // After a rejected candidate K and V both move on, as RFC 6979 prescribes, so the next pass
    // draws a different nonce.
    k_mac = hmac(nonce_hash, k_mac, {v, zero});
    v = hmac(nonce_hash, k_mac, {v});
  }
}

// EVP hashes `data` and signs in one call, with PKCS #1 v1.5 as its default RSA padding. Any
// digest besides SHA-256 and SHA-384 is taken as SHA-512 here, which relies on sign_digest having
// refused the rest.
Result<Bytes> sign_rsa(const RsaSecret& secret, DigestAlgorithm digest, ByteView data) {
  const EVP_MD* md = digest == DigestAlgorithm::Sha256   ? EVP_sha256()
                     : digest == DigestAlgorithm::Sha384 ? EVP_sha384()
                                                         : EVP_sha512();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  Bytes out(static_cast<std::size_t>(EVP_PKEY_get_size(secret.key.get())));
  std::size_t length = out.size();
  // An RSA signature is as long as the modulus, so a shorter result counts as failure.
  const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, md, nullptr, secret.key.get()) == 1 &&
                  EVP_DigestSign(ctx, out.data(), &length, data.data(), data.size()) == 1 && length == out.size();
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::unexpected(SignError::crypto("RSA signing failed"));
  return out;
}

}  // namespace

// Despite the name, `data` is the message and not a finished digest: the RSA and ECDSA paths hash
// it themselves, so passing a hash would sign the hash of a hash.
Result<Bytes> sign_digest(const SigningKey& key, DigestAlgorithm digest, ByteView data) {
  if (digest != DigestAlgorithm::Sha256 && digest != DigestAlgorithm::Sha384 && digest != DigestAlgorithm::Sha512) {
    return std::unexpected(SignError::unsupported(std::string(digest.name()) + " for new signatures"));
  }
  return std::visit(
      [&](const auto& secret) -> Result<Bytes> {
        using S = std::decay_t<decltype(secret)>;
        if constexpr (std::is_same_v<S, RsaSecret>) {
          return sign_rsa(secret, digest, data);
        } else if constexpr (std::is_same_v<S, std::shared_ptr<const StoreSigner>>) {
          return sign_with_windows_store(*secret, digest, data);
        } else {
          return sign_ecdsa(secret, digest, data);
        }
      },
      key.secret);
}

// The key type is read from the public key, so a key held in the Windows store gets its identifier
// the same way as one in memory. The digest must be one that sign_digest accepts, as column 0
// serves SHA-256 and everything not named.
Bytes signature_algorithm_identifier(const SigningKey& key, DigestAlgorithm digest) {
  const std::size_t column = digest == DigestAlgorithm::Sha384 ? 1 : digest == DigestAlgorithm::Sha512 ? 2 : 0;
  if (key.public_key.get<KeyAlgorithm::Rsa>()) {
    static constexpr std::string_view kRsa[] = {"1.2.840.113549.1.1.11", "1.2.840.113549.1.1.12",
                                                "1.2.840.113549.1.1.13"};
    // RSA identifiers carry an explicit NULL parameter, while the ECDSA ones below leave the
    // parameters out.
    const Bytes null = der_null();
    return der_algorithm_identifier(kRsa[column], ByteView(null));
  }
  static constexpr std::string_view kEcdsa[] = {"1.2.840.10045.4.3.2", "1.2.840.10045.4.3.3", "1.2.840.10045.4.3.4"};
  return der_algorithm_identifier(kEcdsa[column], std::nullopt);
}

}  // namespace quirelet::sign
