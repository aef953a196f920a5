#pragma once
#include "bignum.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign::detail {

Result<bool> verify_rsa(const KeyAlgorithm::Rsa& key, const SignatureAlgorithm& algorithm,
                        DigestAlgorithm digest_algorithm, ByteView digest, ByteView signature, Notes& notes);
Result<bool> verify_ecdsa(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm, ByteView digest,
                          ByteView signature, Notes& notes);
// ECDSA on brainpoolP512r1 by our own arithmetic from the curve's domain parameters; the key is
// the SEC 1 point, uncompressed only.
Result<bool> verify_brainpool512(ByteView key_point, ByteView digest, ByteView signature, Notes& notes);

// A named curve's group; null only when OpenSSL lacks the curve.
Group curve_group(int nid);

// e of ECDSA: the leftmost min(digest length, field size) bytes as a number, reduced mod n.
Bn digest_number(ByteView digest, std::size_t field_size, const BIGNUM* order, BN_CTX* ctx);

}  // namespace quirelet::sign::detail
