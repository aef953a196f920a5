// SubjectPublicKeyInfo in both directions.
#include "oids.hpp"
#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign {
namespace {

// Undoes the DER sign octet: 00 C1 becomes C1, while a single 00 is kept. The modulus length then
// equals the real RSA size in bytes, which signature checking relies on.
Bytes strip_sign_octet(ByteView content) {
  if (content.size() >= 2 && content[0] == 0) content = content.subspan(1);
  return {content.begin(), content.end()};
}

// `variant` is the position of the key type inside KeyAlgorithm's `value`. Parsing passes it to
// ec_key and encoding compares it with value.index(), so reordering the alternatives means
// renumbering this table and the switch in ec_key.
struct CurveRow {
  std::string_view oid;
  std::size_t variant;
};
constexpr CurveRow kCurves[] = {
    {oid::kP256, 1},
    {oid::kP384, 2},
    {oid::kP521, 3},
    {oid::kBrainpoolP256r1, 4},
    {oid::kBrainpoolP384r1, 5},
    {oid::kBrainpoolP512r1, 6},
};

// The numbers come from kCurves, so the default case stands for row 6.
KeyAlgorithm ec_key(std::size_t variant, ByteView bits) {
  Bytes point(bits.begin(), bits.end());
  switch (variant) {
    case 1: return {KeyAlgorithm::EcP256{std::move(point)}};
    case 2: return {KeyAlgorithm::EcP384{std::move(point)}};
    case 3: return {KeyAlgorithm::EcP521{std::move(point)}};
    case 4: return {KeyAlgorithm::BrainpoolP256r1{std::move(point)}};
    case 5: return {KeyAlgorithm::BrainpoolP384r1{std::move(point)}};
    default: return {KeyAlgorithm::BrainpoolP512r1{std::move(point)}};
  }
}

}  // namespace

// Separates broken from unknown: a wrong structure is an error, whereas a well-formed key of an
// unknown algorithm or curve succeeds as Unsupported.
Result<KeyAlgorithm> parse_public_key_info(const DerElement& element) {
  auto parts = element.children();
  if (!parts) return std::unexpected(parts.error());
  if (parts->size() != 2) return std::unexpected(SignError::malformed("SubjectPublicKeyInfo"));
  auto algorithm = (*parts)[0].children();
  if (!algorithm) return std::unexpected(algorithm.error());
  if (algorithm->empty()) return std::unexpected(SignError::malformed("key algorithm"));
  auto id = (*algorithm)[0].oid_text();
  if (!id) return std::unexpected(id.error());
  auto bits = (*parts)[1].bit_string_bytes();
  if (!bits) return std::unexpected(bits.error());
  // Keeps the complete encoding, so that an Unsupported key can later be written out byte for
  // byte.
  const Bytes whole(element.encoding.begin(), element.encoding.end());

  if (*id == oid::kRsaEncryption) {
    // For RSA the bit string holds a further DER structure, a SEQUENCE of modulus and exponent.
    // For the elliptic curves and Ed25519 it holds the raw key bytes.
    auto inner = read_single_element(*bits, false);
    if (!inner) return std::unexpected(inner.error());
    auto numbers = inner->children();
    if (!numbers) return std::unexpected(numbers.error());
    if (numbers->size() != 2) return std::unexpected(SignError::malformed("RSAPublicKey"));
    return KeyAlgorithm{
        KeyAlgorithm::Rsa{strip_sign_octet((*numbers)[0].content), strip_sign_octet((*numbers)[1].content)}};
  }
  if (*id == oid::kEcPublicKey) {
    // An EC key without parameters names no curve, hence the question mark in the text.
    if (algorithm->size() == 1) return KeyAlgorithm{KeyAlgorithm::Unsupported{"elliptic curve ?", whole}};
    auto curve = (*algorithm)[1].oid_text();
    if (!curve) return std::unexpected(curve.error());
    for (const CurveRow& row : kCurves) {
      if (row.oid == *curve) return ec_key(row.variant, *bits);
    }
    return KeyAlgorithm{KeyAlgorithm::Unsupported{"elliptic curve " + *curve, whole}};
  }
  if (*id == oid::kEd25519) return KeyAlgorithm{KeyAlgorithm::Ed25519{Bytes(bits->begin(), bits->end())}};
  return KeyAlgorithm{KeyAlgorithm::Unsupported{"public key algorithm " + *id, whole}};
}

// The reverse of parse_public_key_info. RSA, Ed25519 and Unsupported are handled first; what
// remains is looked up among the curves.
Bytes KeyAlgorithm::to_public_key_info() const {
  if (const auto* rsa = get<KeyAlgorithm::Rsa>()) {
    const Bytes key = der_sequence({der_unsigned_integer(rsa->modulus), der_unsigned_integer(rsa->exponent)});
    // RSA identifiers carry an explicit NULL parameter, while Ed25519 below leaves the parameters
    // out, as their standards demand. The choice changes the encoded bytes and so any hash over
    // them.
    return der_sequence({der_algorithm_identifier(oid::kRsaEncryption, ByteView(der_null())), encode_bit_string(key)});
  }
  if (const auto* ed = get<KeyAlgorithm::Ed25519>()) {
    return der_sequence({der_algorithm_identifier(oid::kEd25519, std::nullopt), encode_bit_string(ed->key)});
  }
  if (const auto* unsupported = get<KeyAlgorithm::Unsupported>()) return unsupported->der;
  const std::size_t variant = value.index();
  for (const CurveRow& row : kCurves) {
    if (row.variant != variant) continue;
    const Bytes curve = der_oid(row.oid);
    // The visitor is compiled for every alternative, including those without a `point` member, so
    // the requires test is needed for it to build. A matching row implies a curve type, so the
    // empty return is not taken here.
    const Bytes point = std::visit(
        [](const auto& k) -> Bytes {
          if constexpr (requires { k.point; }) return k.point;
          return {};
        },
        value);
    return der_sequence({der_algorithm_identifier(oid::kEcPublicKey, ByteView(curve)), encode_bit_string(point)});
  }
  // Reached when the held alternative has no row in kCurves; callers get an empty encoding, not an
  // error.
  return {};
}

}  // namespace quirelet::sign
