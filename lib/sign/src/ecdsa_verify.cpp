// ECDSA verification on the named curves: the signature value in DER or raw form (with notes for
// what was tolerated), the key as a SEC 1 point, and the verification equation on OpenSSL's curve
// arithmetic; brainpoolP512r1 has its own arithmetic (brainpool512_verify.cpp).
#include <openssl/obj_mac.h>

#include <algorithm>

#include "verify_detail.hpp"

namespace quirelet::sign {
namespace detail {
namespace {

// field_size is the byte width of one coordinate and also of r and s in a raw signature. P-521
// needs 66, since 65 bytes hold just 520 bits.
struct CurveInfo {
  int nid;
  std::size_t field_size;
  std::string_view key_error;
};

// The cases are positions in KeyAlgorithm's variant, so reordering its alternatives would pick
// wrong curves. RSA (0), brainpoolP512r1 (6) and Ed25519 (7) have no entry here.
std::optional<CurveInfo> curve_of(const KeyAlgorithm& key) {
  switch (key.value.index()) {
    case 1: return CurveInfo{NID_X9_62_prime256v1, 32, "P-256 key"};
    case 2: return CurveInfo{NID_secp384r1, 48, "P-384 key"};
    case 3: return CurveInfo{NID_secp521r1, 66, "P-521 key"};
    case 4: return CurveInfo{NID_brainpoolP256r1, 32, "brainpoolP256r1 key"};
    case 5: return CurveInfo{NID_brainpoolP384r1, 48, "brainpoolP384r1 key"};
    default: return std::nullopt;
  }
}

// Returns a reference into the key, which must outlive it. Key kinds without a point share one
// static empty value, which decode_point refuses.
const Bytes& point_of(const KeyAlgorithm& key) {
  return std::visit(
      [](const auto& k) -> const Bytes& {
        if constexpr (requires { k.point; }) {
          return k.point;
        } else {
          static const Bytes kNone;
          return kNone;
        }
      },
      key.value);
}

// The SEC 1 point of the key, checked for form, length, curve membership and infinity.
Point decode_point(const EC_GROUP* group, const CurveInfo& curve, ByteView bytes, BN_CTX* ctx) {
  if (bytes.empty()) return nullptr;
  const std::size_t f = curve.field_size;
  // For P-256 this admits 65 bytes starting with 04, or 33 bytes starting with 02 or 03. The
  // one-byte encoding of infinity and the hybrid forms 06 and 07 match neither.
  const bool uncompressed = bytes[0] == 0x04 && bytes.size() == 1 + 2 * f;
  const bool compressed = (bytes[0] == 0x02 || bytes[0] == 0x03) && bytes.size() == 1 + f;
  if (!uncompressed && !compressed) return nullptr;
  Point point(EC_POINT_new(group));
  if (!point) return nullptr;
  if (uncompressed) {
    // Coordinates must be below p and satisfy the curve equation.
    Bn p = new_bn();
    const Bn x = bn_from(bytes.subspan(1, f));
    const Bn y = bn_from(bytes.subspan(1 + f, f));
    if (!p || !x || !y || EC_GROUP_get_curve(group, p.get(), nullptr, nullptr, ctx) != 1) return nullptr;
    if (BN_cmp(x.get(), p.get()) >= 0 || BN_cmp(y.get(), p.get()) >= 0) return nullptr;
    if (EC_POINT_set_affine_coordinates(group, point.get(), x.get(), y.get(), ctx) != 1) return nullptr;
  } else if (EC_POINT_oct2point(group, point.get(), bytes.data(), bytes.size(), ctx) != 1) {
    // For the compressed form OpenSSL derives y from x and fails when no such point exists.
    return nullptr;
  }
  if (EC_POINT_is_at_infinity(group, point.get()) || EC_POINT_is_on_curve(group, point.get(), ctx) != 1) {
    return nullptr;
  }
  return point;
}

// True when the content is not the shortest DER form of a non-negative integer: empty, with the
// top bit set (which reads as negative), or with a needless leading zero. 00 7F needs a note; 00
// 80 does not, because its zero keeps the number positive.
bool integer_needs_note(ByteView content) {
  if (content.empty()) return true;
  if (content[0] & 0x80) return true;
  return content.size() >= 2 && content[0] == 0 && !(content[1] & 0x80);
}

}  // namespace

Group curve_group(int nid) {
  return Group(EC_GROUP_new_by_curve_name(nid));
}

// Keeps the leftmost field_size bytes and reduces them modulo the order: a 64-byte digest on a
// 32-byte curve loses its last 32 bytes, a 20-byte one is used whole. The result can be null, so
// callers check it.
Bn digest_number(ByteView digest, std::size_t field_size, const BIGNUM* order, BN_CTX* ctx) {
  Bn e = bn_from(digest.first(std::min(digest.size(), field_size)));
  if (e) BN_nnmod(e.get(), e.get(), order, ctx);
  return e;
}

// False means the signature does not verify or does not fit the key; an error means the key is
// malformed or the arithmetic is unavailable.
Result<bool> verify_ecdsa(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm, ByteView digest,
                          ByteView signature, Notes& notes) {
  if (algorithm.scheme != SignatureScheme::Ecdsa) return false;
  // This curve must be handled before curve_of, which has no entry for it and would make the
  // result false.
  if (const auto* brainpool = std::get_if<KeyAlgorithm::BrainpoolP512r1>(&key.value)) {
    return verify_brainpool512(brainpool->point, digest, signature, notes);
  }
  const auto curve = curve_of(key);
  if (!curve) return false;
  const auto fail = [&] { return std::unexpected(SignError::malformed(curve->key_error)); };
  BnCtx ctx(BN_CTX_new());
  Group group = curve_group(curve->nid);
  if (!ctx || !group) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  // The key is decoded before the signature is read, so a malformed key is reported as an error
  // even when the signature is unreadable too.
  const Point q = decode_point(group.get(), *curve, point_of(key), ctx.get());
  if (!q) return fail();
  const std::optional<Bytes> rs = read_ecdsa_signature(signature, curve->field_size, notes);
  if (!rs) return false;

  const BIGNUM* n = EC_GROUP_get0_order(group.get());
  const std::size_t f = curve->field_size;
  const Bn r = bn_from(ByteView(*rs).first(f));
  const Bn s = bn_from(ByteView(*rs).subspan(f));
  // Both numbers must lie in 1 to n-1, as ECDSA requires. A zero s would have no inverse below.
  if (!r || !s || BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), n) >= 0 || BN_cmp(s.get(), n) >= 0) {
    return false;
  }
  const Bn e = digest_number(digest, f, n, ctx.get());
  Bn w = new_bn();
  Bn u1 = new_bn();
  Bn u2 = new_bn();
  Point big_r(EC_POINT_new(group.get()));
  Bn x = new_bn();
  if (!e || !w || !u1 || !u2 || !big_r || !x) return false;
  if (!BN_mod_inverse(w.get(), s.get(), n, ctx.get())) return false;
  // With w the inverse of s modulo n, this forms u1 = e*w and u2 = r*w and then the point R = u1*G
  // + u2*Q, where G is the curve's generator and Q the public key.
  if (BN_mod_mul(u1.get(), e.get(), w.get(), n, ctx.get()) != 1 ||
      BN_mod_mul(u2.get(), r.get(), w.get(), n, ctx.get()) != 1 ||
      EC_POINT_mul(group.get(), big_r.get(), u1.get(), q.get(), u2.get(), ctx.get()) != 1) {
    return false;
  }
  // The point at infinity has no x coordinate to compare with r.
  if (EC_POINT_is_at_infinity(group.get(), big_r.get())) return false;
  if (EC_POINT_get_affine_coordinates(group.get(), big_r.get(), x.get(), nullptr, ctx.get()) != 1) return false;
  // x is a field element and may be as large as n or larger, while r is below n, so x has to be
  // reduced before the comparison.
  if (BN_nnmod(x.get(), x.get(), n, ctx.get()) != 1) return false;
  return BN_cmp(x.get(), r.get()) == 0;
}

}  // namespace detail

// Returns r followed by s, each padded to field_size bytes, whichever form came in. DER is tried
// first; anything not shaped like it must have exactly the raw length. What was tolerated is added
// to the notes.
std::optional<Bytes> read_ecdsa_signature(ByteView signature, std::size_t field_size, Notes& notes) {
  auto step = read_element(signature, false, 0);
  // Zero bytes after the sequence are tolerated and noted below; any other trailing byte means the
  // value is not taken as DER.
  bool der_shape = step && step->first.tag == 0x30 && std::ranges::all_of(step->second, [](auto b) { return b == 0; });
  std::vector<DerElement> numbers;
  if (der_shape) {
    auto children = step->first.children();
    der_shape = children && children->size() == 2 && (*children)[0].tag == 0x02 && (*children)[1].tag == 0x02;
    if (der_shape) numbers = std::move(*children);
  }
  if (der_shape) {
    if (!step->second.empty() || detail::integer_needs_note(numbers[0].content) ||
        detail::integer_needs_note(numbers[1].content)) {
      notes.emplace_back(kNoteEcdsaNotCanonical);
    }
    auto r = left_pad_integer(field_size, numbers[0].content);
    auto s = left_pad_integer(field_size, numbers[1].content);
    // Once the value has the DER shape, a number that cannot be fitted to the field width ends the
    // reading; the raw form is not tried.
    if (!r || !s) return std::nullopt;
    r->insert(r->end(), s->begin(), s->end());
    return r;
  }
  // The raw form is r and s side by side, 64 bytes for a 32-byte field.
  if (signature.size() != 2 * field_size) return std::nullopt;
  notes.emplace_back(kNoteEcdsaRaw);
  return Bytes(signature.begin(), signature.end());
}

}  // namespace quirelet::sign
