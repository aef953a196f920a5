// ECDSA verification on brainpoolP512r1 with our own point arithmetic over the curve's published
// domain parameters: OpenSSL serves only as the big-integer library here, so the result does not
// hang on whether the platform's ECDSA build carries this curve.
#include <string_view>

#include "verify_detail.hpp"

namespace quirelet::sign::detail {
namespace {

// RFC 5639, section 3.7: the prime, the coefficients, the base point and its order.
constexpr std::string_view kPrimeHex =
    "aadd9db8dbe9c48b3fd4e6ae33c9fc07cb308db3b3c9d20ed6639cca703308717d4d9b009bc66842aecda12ae6a380e62881ff2f2d82c68528"
    "aa6056583a48f3";
constexpr std::string_view kAHex =
    "7830a3318b603b89e2327145ac234cc594cbdd8d3df91610a83441caea9863bc2ded5d5aa8253aa10a2ef1c98b9ac8b57f1117a72bf2c7b9e7"
    "c1ac4d77fc94ca";
constexpr std::string_view kBHex =
    "3df91610a83441caea9863bc2ded5d5aa8253aa10a2ef1c98b9ac8b57f1117a72bf2c7b9e7c1ac4d77fc94cadc083e67984050b75ebae5dd28"
    "09bd638016f723";
constexpr std::string_view kBaseXHex =
    "81aee4bdd82ed9645a21322e9c4c6a9385ed9f70b5d916c1b43b62eef4d0098eff3b1f78e2d0d48d50d1687b93b97d5f7c6d5047406a5e688b"
    "352209bcb9f822";
constexpr std::string_view kBaseYHex =
    "7dde385d566332ecc0eabfa9cf7822fdf209f70024a57b1aa000c55b881f8111b2dcde494a5f485e5bca4bd88a2763aed1ca2b2fa8f0540678"
    "cd1e0f3ad80892";
constexpr std::string_view kOrderHex =
    "aadd9db8dbe9c48b3fd4e6ae33c9fc07cb308db3b3c9d20ed6639cca70330870553e5c414ca92619418661197fac10471db1d381085ddaddb5"
    "8796829ca90069";

constexpr std::size_t kFieldSize = 64;
constexpr std::string_view kKeyError = "brainpoolP512r1 key or signature";

Bn from_hex(std::string_view hex) {
  const std::string text(hex);
  BIGNUM* value = nullptr;
  if (BN_hex2bn(&value, text.c_str()) != static_cast<int>(text.size())) {
    BN_free(value);
    return nullptr;
  }
  return Bn(value);
}

struct Domain {
  Bn p, a, b, gx, gy, q;
  [[nodiscard]] bool complete() const { return p && a && b && gx && gy && q; }
};

// Converted on every call: verification is rare next to reading the document around it.
Domain domain() {
  return {from_hex(kPrimeHex), from_hex(kAHex),     from_hex(kBHex),
          from_hex(kBaseXHex), from_hex(kBaseYHex), from_hex(kOrderHex)};
}

// An affine point; no coordinates for the point at infinity.
struct Affine {
  Bn x, y;
  [[nodiscard]] bool infinity() const { return !x; }
};

Bn copy_of(const BIGNUM* value) {
  return Bn(BN_dup(value));
}

Affine copy_of(const Affine& point) {
  if (point.infinity()) return {};
  return {copy_of(point.x.get()), copy_of(point.y.get())};
}

// Arithmetic modulo p that remembers the first failure of the big-integer library, so a chain of
// steps is checked once at the end.
class Field {
 public:
  Field(const BIGNUM* p, BN_CTX* ctx) : p_(p), ctx_(ctx) {}
  [[nodiscard]] bool failed() const { return failed_; }

  Bn mul(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_mul(out(), a, b, p_, ctx_)); }
  Bn add(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_add(out(), a, b, p_, ctx_)); }
  Bn sub(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_sub(out(), a, b, p_, ctx_)); }
  Bn inverse(const BIGNUM* a) { return apply(BN_mod_inverse(out(), a, p_, ctx_) != nullptr ? 1 : 0); }

 private:
  BIGNUM* out() {
    pending_ = new_bn();
    return pending_ ? pending_.get() : scratch();
  }
  // A place for a result that has nowhere to go, so that a failed allocation is one more failure.
  BIGNUM* scratch() {
    failed_ = true;
    if (!scratch_) scratch_ = new_bn();
    return scratch_.get();
  }
  Bn apply(int ok) {
    if (ok != 1 || !pending_) failed_ = true;
    return std::move(pending_);
  }

  const BIGNUM* p_;
  BN_CTX* ctx_;
  Bn pending_;
  Bn scratch_;
  bool failed_ = false;
};

// P + Q with the doubling case; the slope's denominator is never zero where it is used.
Affine add_points(const Affine& p, const Affine& q, const BIGNUM* a, Field& field) {
  if (p.infinity()) return copy_of(q);
  if (q.infinity()) return copy_of(p);
  Bn slope;
  if (BN_cmp(p.x.get(), q.x.get()) == 0) {
    const Bn sum = field.add(p.y.get(), q.y.get());
    if (!sum || BN_is_zero(sum.get())) return {};  // Q = -P, or P doubled where y = 0
    const Bn x2 = field.mul(p.x.get(), p.x.get());
    const Bn three_x2 = field.add(x2.get(), field.add(x2.get(), x2.get()).get());
    const Bn numerator = field.add(three_x2.get(), a);
    slope = field.mul(numerator.get(), field.inverse(sum.get()).get());
  } else {
    const Bn dy = field.sub(q.y.get(), p.y.get());
    const Bn dx = field.sub(q.x.get(), p.x.get());
    slope = field.mul(dy.get(), field.inverse(dx.get()).get());
  }
  if (field.failed()) return {};
  Bn x3 = field.sub(field.sub(field.mul(slope.get(), slope.get()).get(), p.x.get()).get(), q.x.get());
  if (field.failed()) return {};
  Bn y3 = field.sub(field.mul(slope.get(), field.sub(p.x.get(), x3.get()).get()).get(), p.y.get());
  if (field.failed()) return {};
  return {std::move(x3), std::move(y3)};
}

// k·P by double-and-add over the bits of k, most significant first.
Affine multiply(const BIGNUM* k, const Affine& point, const BIGNUM* a, Field& field) {
  Affine result;
  for (int bit = BN_num_bits(k) - 1; bit >= 0 && !field.failed(); --bit) {
    result = add_points(result, result, a, field);
    if (BN_is_bit_set(k, bit)) result = add_points(result, point, a, field);
  }
  return result;
}

// Whether X and Y are below p and satisfy y² = x³ + A·x + B.
bool on_curve(const Affine& point, const Domain& d, Field& field) {
  if (BN_cmp(point.x.get(), d.p.get()) >= 0 || BN_cmp(point.y.get(), d.p.get()) >= 0) return false;
  const Bn left = field.mul(point.y.get(), point.y.get());
  const Bn x2 = field.mul(point.x.get(), point.x.get());
  const Bn x3 = field.mul(x2.get(), point.x.get());
  const Bn ax = field.mul(d.a.get(), point.x.get());
  const Bn right = field.add(field.add(x3.get(), ax.get()).get(), d.b.get());
  return !field.failed() && BN_cmp(left.get(), right.get()) == 0;
}

}  // namespace

Result<bool> verify_brainpool512(ByteView key_point, ByteView digest, ByteView signature, Notes& notes) {
  const auto refused = [] { return std::unexpected(SignError::malformed(kKeyError)); };
  // The value is read before the key, so its notes stay even when the key is refused.
  const std::optional<Bytes> rs = read_ecdsa_signature(signature, kFieldSize, notes);
  if (!rs) return false;
  const Domain d = domain();
  BnCtx ctx(BN_CTX_new());
  if (!d.complete() || !ctx) return std::unexpected(SignError::crypto("big-integer arithmetic unavailable"));
  Field field(d.p.get(), ctx.get());

  if (key_point.size() != 1 + 2 * kFieldSize || key_point[0] != 0x04) return refused();
  const Affine q{bn_from(key_point.subspan(1, kFieldSize)), bn_from(key_point.subspan(1 + kFieldSize, kFieldSize))};
  if (!q.x || !q.y || !on_curve(q, d, field)) return refused();

  const Bn r = bn_from(ByteView(*rs).first(kFieldSize));
  const Bn s = bn_from(ByteView(*rs).subspan(kFieldSize));
  if (!r || !s || BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), d.q.get()) >= 0 ||
      BN_cmp(s.get(), d.q.get()) >= 0) {
    return false;
  }
  const Bn e = digest_number(digest, kFieldSize, d.q.get(), ctx.get());
  Bn w = new_bn();
  Bn u1 = new_bn();
  Bn u2 = new_bn();
  if (!e || !w || !u1 || !u2) return false;
  if (!BN_mod_inverse(w.get(), s.get(), d.q.get(), ctx.get())) return refused();
  if (BN_mod_mul(u1.get(), e.get(), w.get(), d.q.get(), ctx.get()) != 1 ||
      BN_mod_mul(u2.get(), r.get(), w.get(), d.q.get(), ctx.get()) != 1) {
    return false;
  }
  const Affine g{copy_of(d.gx.get()), copy_of(d.gy.get())};
  const Affine sum =
      add_points(multiply(u1.get(), g, d.a.get(), field), multiply(u2.get(), q, d.a.get(), field), d.a.get(), field);
  if (field.failed() || sum.infinity()) return false;
  Bn x = copy_of(sum.x.get());
  if (!x || BN_nnmod(x.get(), x.get(), d.q.get(), ctx.get()) != 1) return false;
  return BN_cmp(x.get(), r.get()) == 0;
}

}  // namespace quirelet::sign::detail
