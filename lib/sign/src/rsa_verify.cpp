// RSA signature verification: RSAVP1 on OpenSSL's big integers, then PKCS #1 v1.5 or PSS
// decoding of our own, so the tolerated deviations can be reported as notes.
#include <openssl/crypto.h>

#include <algorithm>

#include "bignum.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {
namespace {

using detail::Bn;

std::unexpected<SignError> bad_key(std::string_view reason) {
  return std::unexpected(SignError::malformed("RSA key: " + std::string(reason)));
}

// Builds the one encoding that would be right and compares all of it, instead of parsing the
// decoded block. That leaves no room for extra bytes or short padding. An unusable key is an
// error; a signature that does not match is false.
Result<bool> verify_pkcs1(const KeyAlgorithm::Rsa& key, DigestAlgorithm digest_algorithm, ByteView digest,
                          ByteView signature, Notes& notes) {
  auto em = rsa_public_operation(key.modulus, key.exponent, signature, notes);
  if (!em) return std::unexpected(em.error());
  if (!*em) return false;
  const std::size_t k = key.modulus.size();
  // The form with NULL parameters is tried first. A match on the form without them also counts,
  // but leaves a note.
  for (bool with_null : {true, false}) {
    const Bytes t = encode_digest_info(digest_algorithm, digest, with_null);
    // The 11 bytes are 00, 01, the 00 separator and at least eight FF. SHA-256 with NULL makes t
    // 51 bytes, so a 256-byte modulus gets 202 FF. Too small a modulus skips to the next form,
    // which is two bytes shorter.
    if (k < t.size() + 11) continue;
    Bytes expected{0x00, 0x01};
    expected.insert(expected.end(), k - t.size() - 3, 0xFF);
    expected.push_back(0x00);
    expected.insert(expected.end(), t.begin(), t.end());
    if (expected == **em) {
      if (!with_null) notes.emplace_back(kNoteDigestInfoWithoutNull);
      return true;
    }
  }
  return false;
}

Result<bool> verify_pss(const KeyAlgorithm::Rsa& key, const SignatureAlgorithm& algorithm,
                        DigestAlgorithm digest_algorithm, ByteView digest, ByteView signature, Notes& notes) {
  auto decoded = rsa_public_operation(key.modulus, key.exponent, signature, notes);
  if (!decoded) return std::unexpected(decoded.error());
  if (!*decoded) return false;
  const Bytes& full = **decoded;
  const std::size_t k = key.modulus.size();
  if (k == 0) return false;
  std::size_t leading_zero_bits = 0;
  // Counts the unset bits at the top of the modulus: a first byte of 0x80 gives 0, and 0x01 gives
  // 7.
  for (std::uint8_t top = key.modulus[0]; leading_zero_bits < 8 && !(top & (0x80 >> leading_zero_bits));) {
    ++leading_zero_bits;
  }
  const std::size_t mod_bits = 8 * k - leading_zero_bits;
  if (mod_bits < 2) return false;
  // PSS encodes into one bit less than the modulus has. With 2048 bits, em_bits is 2047 and em_len
  // 256. With 2049 bits, k is 257 but em_len stays 256, so the loop below demands one leading zero
  // byte.
  const std::size_t em_bits = mod_bits - 1;
  const std::size_t em_len = (em_bits + 7) / 8;
  if (k < em_len) return false;
  for (std::size_t i = 0; i < k - em_len; ++i) {
    if (full[i] != 0) return false;
  }
  const ByteView em = ByteView(full).subspan(k - em_len);
  const std::size_t h_len = digest_algorithm.output_len();
  // The length test must precede the subtraction below; it also guarantees that db_len is at least
  // 1, so masked[0] exists.
  if (digest.size() != h_len || em_len < h_len + 2 || em.back() != 0xBC) return false;
  const std::size_t db_len = em_len - h_len - 1;
  // Layout is masked block, hash, 0xBC: 223 + 32 + 1 bytes for 2048 bits and SHA-256.
  const ByteView masked = em.first(db_len);
  const ByteView h = em.subspan(db_len, h_len);
  const std::size_t clear_bits = 8 * em_len - em_bits;
  // For a 2048-bit modulus clear_bits is 1 and the mask 0x7F. Those top bits must be zero in the
  // signature, and they are cleared again after unmasking because the generated mask fills them.
  const std::uint8_t top_mask = static_cast<std::uint8_t>(0xFF >> clear_bits);
  if (masked[0] & ~top_mask) return false;
  Bytes db = mgf1_mask(algorithm.mgf1_digest, h, db_len);
  for (std::size_t i = 0; i < db_len; ++i) db[i] ^= masked[i];
  db[0] &= top_mask;
  // The unmasked block is zeros, a 01 and the salt. With 223 bytes and a 32-byte salt the 01 sits
  // at index 190.
  std::size_t one = 0;
  while (one < db.size() && db[one] == 0) ++one;
  if (one == db.size() || db[one] != 0x01) return false;
  const ByteView salt = ByteView(db).subspan(one + 1);
  // Without a stated length, whatever follows the 01 is taken as the salt.
  if (algorithm.salt_length && salt.size() != *algorithm.salt_length) return false;
  const std::uint8_t zeros[8] = {};
  const ByteView pieces[] = {ByteView(zeros), digest, salt};
  const Bytes h_prime = compute_digest(digest_algorithm, pieces);
  return std::ranges::equal(h_prime, h);
}

}  // namespace

// Has three outcomes: an error for an unusable key or failed arithmetic, an empty optional for a
// signature value out of range, and otherwise the decoded block.
Result<std::optional<Bytes>> rsa_public_operation(ByteView modulus, ByteView exponent, ByteView signature,
                                                  Notes& notes) {
  const Bn n = detail::bn_from(modulus);
  const Bn e = detail::bn_from(exponent);
  const Bn limit = detail::new_bn();
  detail::BnCtx ctx(BN_CTX_new());
  if (!n || !e || !limit || !ctx) return std::unexpected(SignError::crypto("RSA arithmetic failed"));
  if (BN_num_bits(n.get()) > 8192) return bad_key("modulus too large");
  if (BN_cmp(e.get(), n.get()) >= 0 || !BN_is_odd(n.get())) return bad_key("invalid modulus");
  if (exponent.empty() || !BN_is_odd(e.get())) return bad_key("invalid exponent");
  if (BN_is_one(e.get())) return bad_key("public exponent too small");
  // Makes the limit 2^33, so the common exponent 65537 passes. This bounds the cost of the
  // exponentiation, as the 8192-bit cap on the modulus does.
  BN_set_word(limit.get(), 1);
  BN_lshift(limit.get(), limit.get(), 33);
  if (BN_cmp(e.get(), limit.get()) >= 0) return bad_key("public exponent too large");

  const std::size_t k = modulus.size();
  // A signature of the wrong length is noted, not refused. Leading zeros are then dropped, since
  // the number alone matters; a signature of nothing but zeros has no value left and is rejected.
  if (signature.size() != k) notes.emplace_back(kNoteRsaLength);
  while (!signature.empty() && signature.front() == 0) signature = signature.subspan(1);
  if (signature.empty()) return std::optional<Bytes>();
  const Bn s = detail::bn_from(signature);
  if (!s) return std::unexpected(SignError::crypto("RSA arithmetic failed"));
  if (BN_cmp(s.get(), n.get()) >= 0) return std::optional<Bytes>();
  const Bn m = detail::new_bn();
  if (!m || BN_mod_exp(m.get(), s.get(), e.get(), n.get(), ctx.get()) != 1) return bad_key("invalid modulus");
  // Written out at the full modulus length k, because both decoders index from the front and
  // expect the leading zero bytes.
  return detail::bn_bytes(m.get(), k);
}

Bytes encode_digest_info(DigestAlgorithm algorithm, ByteView digest, bool with_null) {
  const Bytes null = der_null();
  const Bytes identifier =
      der_algorithm_identifier(algorithm.oid(), with_null ? std::optional<ByteView>(null) : std::nullopt);
  return der_sequence({identifier, der_element(0x04, digest)});
}

// Hashes the seed followed by a four-byte big-endian counter from 0 and joins the blocks. For 223
// bytes with SHA-256 that takes seven blocks, 224 bytes, and the last byte is cut off.
Bytes mgf1_mask(DigestAlgorithm algorithm, ByteView seed, std::size_t length) {
  Bytes out;
  out.reserve(length + algorithm.output_len());
  for (std::uint32_t counter = 0; out.size() < length; ++counter) {
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
                               static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
    const ByteView pieces[] = {seed, ByteView(c)};
    const Bytes block = compute_digest(algorithm, pieces);
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(length);
  return out;
}

namespace detail {
// A scheme other than the two RSA ones yields false, not an error.
Result<bool> verify_rsa(const KeyAlgorithm::Rsa& key, const SignatureAlgorithm& algorithm,
                        DigestAlgorithm digest_algorithm, ByteView digest, ByteView signature, Notes& notes) {
  switch (algorithm.scheme) {
    case SignatureScheme::RsaPkcs1v15: return verify_pkcs1(key, digest_algorithm, digest, signature, notes);
    case SignatureScheme::RsaPss: return verify_pss(key, algorithm, digest_algorithm, digest, signature, notes);
    default: return false;
  }
}
}  // namespace detail

}  // namespace quirelet::sign
