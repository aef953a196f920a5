// The entry points of signature verification, and Ed25519.
#include <openssl/evp.h>

#include "openssl_context.hpp"
#include "verify_detail.hpp"

namespace quirelet::sign {
namespace {

// Whether 32 bytes decode as an Ed25519 point (RFC 8032 section 5.1.3): y below p, and
// x² = (y² − 1) / (d·y² + 1) has a root, which is not zero when the sign bit asks for an odd x.
bool decodes_as_ed25519_point(ByteView key) {
  using namespace detail;
  // Ed25519 stores y little-endian with the sign of x in the topmost bit. Reversing the bytes puts
  // that bit at the front, where it is read and then cleared so that only y remains. The key must
  // not be empty; the caller checks for 32 bytes first.
  Bytes big_endian(key.rbegin(), key.rend());
  const bool sign = (big_endian[0] & 0x80) != 0;
  big_endian[0] &= 0x7F;
  BnCtx ctx(BN_CTX_new());
  const Bn p = bn_from_hex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  const Bn d = bn_from_hex("52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
  const Bn y = bn_from(big_endian);
  Bn y2 = new_bn(), u = new_bn(), v = new_bn(), w = new_bn(), exponent = new_bn(), check = new_bn();
  if (!ctx || !p || !d || !y || !y2 || !u || !v || !w || !exponent || !check) return false;
  // Rejects y values not reduced modulo p, so one point cannot be written in two ways.
  if (BN_cmp(y.get(), p.get()) >= 0) return false;
  BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get());
  BN_mod_sub(u.get(), y2.get(), BN_value_one(), p.get(), ctx.get());
  BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), ctx.get());
  BN_mod_add(v.get(), v.get(), BN_value_one(), p.get(), ctx.get());
  if (BN_is_zero(u.get())) return !sign;  // x = 0 has no odd form
  // From here on, w becomes u / v, the candidate for x².
  if (!BN_mod_inverse(w.get(), v.get(), p.get(), ctx.get())) return false;
  BN_mod_mul(w.get(), w.get(), u.get(), p.get(), ctx.get());
  // Euler's criterion: w is a square exactly when w^((p−1)/2) = 1.
  BN_sub(exponent.get(), p.get(), BN_value_one());
  BN_rshift1(exponent.get(), exponent.get());
  BN_mod_exp(check.get(), w.get(), exponent.get(), p.get(), ctx.get());
  return BN_is_one(check.get());
}

}  // namespace

// Dispatches by key type for callers that hold only a digest. Ed25519 is refused as unsupported,
// and a key that is none of the types tested goes to the ECDSA check.
Result<bool> verify_signature_value(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm,
                                    DigestAlgorithm digest_algorithm, ByteView digest, ByteView signature,
                                    Notes& notes) {
  if (const auto* rsa = key.get<KeyAlgorithm::Rsa>()) {
    return detail::verify_rsa(*rsa, algorithm, digest_algorithm, digest, signature, notes);
  }
  if (key.get<KeyAlgorithm::Ed25519>())
    return std::unexpected(SignError::unsupported("Ed25519 signs the message, not a digest"));
  if (const auto* unsupported = key.get<KeyAlgorithm::Unsupported>()) {
    return std::unexpected(SignError::unsupported(unsupported->description));
  }
  return detail::verify_ecdsa(key, algorithm, digest, signature, notes);
}

// Takes the whole message, as Ed25519 requires. A key of another type, a different scheme or a
// signature of the wrong length is false, a plain mismatch; an unusable key is an error.
Result<bool> verify_message_signature(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm, ByteView message,
                                      ByteView signature) {
  if (const auto* unsupported = key.get<KeyAlgorithm::Unsupported>()) {
    return std::unexpected(SignError::unsupported(unsupported->description));
  }
  const auto* ed = key.get<KeyAlgorithm::Ed25519>();
  if (ed == nullptr || algorithm.scheme != SignatureScheme::Ed25519) return false;
  if (ed->key.size() != 32 || !decodes_as_ed25519_point(ed->key)) {
    return std::unexpected(SignError::malformed("Ed25519 key"));
  }
  if (signature.size() != 64) return false;
  detail::PkeyPtr pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, ed->key.data(), ed->key.size()));
  if (!pkey) return std::unexpected(SignError::malformed("Ed25519 key"));
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr) return false;
  // OpenSSL requires a null digest for Ed25519 and the one-shot call. Results are compared with 1
  // because failures may be 0 or negative. Initialisation and check share one expression, so the
  // context is freed on either outcome.
  bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey.get()) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

}  // namespace quirelet::sign
