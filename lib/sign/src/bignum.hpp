#pragma once
// Owning wrappers over OpenSSL's big integers and curve objects, which serve as the arithmetic
// primitives of our RSA, ECDSA and Ed25519 code.
#include <openssl/bn.h>
#include <openssl/ec.h>

#include <memory>
#include <optional>

#include "quirelet/sign/der.hpp"

namespace quirelet::sign::detail {

struct BnFree {
  void operator()(BIGNUM* bn) const noexcept { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct BnCtxFree {
  void operator()(BN_CTX* ctx) const noexcept { BN_CTX_free(ctx); }
};
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;
struct GroupFree {
  void operator()(EC_GROUP* group) const noexcept { EC_GROUP_free(group); }
};
using Group = std::unique_ptr<EC_GROUP, GroupFree>;
struct PointFree {
  void operator()(EC_POINT* point) const noexcept { EC_POINT_clear_free(point); }
};
using Point = std::unique_ptr<EC_POINT, PointFree>;

inline Bn new_bn() {
  return Bn(BN_new());
}
inline Bn bn_from(ByteView bytes) {
  return Bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}
inline Bn bn_from_hex(const char* hex) {
  BIGNUM* out = nullptr;
  BN_hex2bn(&out, hex);
  return Bn(out);
}
// Big-endian bytes left-padded to exactly `width`; none when the value does not fit.
inline std::optional<Bytes> bn_bytes(const BIGNUM* value, std::size_t width) {
  if (static_cast<std::size_t>(BN_num_bytes(value)) > width) return std::nullopt;
  Bytes out(width);
  if (BN_bn2binpad(value, out.data(), static_cast<int>(width)) < 0) return std::nullopt;
  return out;
}

}  // namespace quirelet::sign::detail
