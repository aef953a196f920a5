// Reading PKCS #8 private keys. RSA keys are handed to the RSA back end (OpenSSL's EVP layer,
// which AWS-LC shares); EC keys on P-256 and P-384 keep their scalar here.
#include "quirelet/sign/private_key.hpp"

#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include <algorithm>

#include "bignum.hpp"
#include "oids.hpp"
#include "openssl_context.hpp"
#include "verify_detail.hpp"

namespace quirelet::sign {
namespace {

std::unexpected<SignError> fail(std::string_view text) {
  return std::unexpected(SignError::malformed(text));
}

// DER puts a 00 in front of a positive INTEGER whose top bit is set, so 00 C1 becomes C1. One
// octet at most is removed, and a lone 00 stays, which keeps the value zero representable.
Bytes strip_sign_octet(ByteView content) {
  if (content.size() >= 2 && content[0] == 0) content = content.subspan(1);
  return {content.begin(), content.end()};
}

// Loads an RSA key pair and checks its size; the error word says why it was refused.
Result<std::shared_ptr<evp_pkey_st>> load_rsa(ByteView pkcs8, ByteView rsa_private_key) {
  // Tries the whole PKCS #8 structure first and the bare RSAPrivateKey second. The d2i functions
  // advance p, which is why it is set again before the second attempt.
  const unsigned char* p = pkcs8.data();
  EVP_PKEY* key = nullptr;
  if (PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(pkcs8.size()))) {
    key = EVP_PKCS82PKEY(info);
    PKCS8_PRIV_KEY_INFO_free(info);
  }
  // Takes null as well, so a failed decode and a key of the wrong type or size go down the same
  // path. Sizes from 2048 to 8192 bits pass, both ends included.
  const auto acceptable = [](EVP_PKEY* k) {
    return k != nullptr && EVP_PKEY_get_base_id(k) == EVP_PKEY_RSA && EVP_PKEY_get_bits(k) >= 2048 &&
           EVP_PKEY_get_bits(k) <= 8192;
  };
  // Ownership moves into the shared_ptr, whose deleter is EVP_PKEY_free. On the other paths the
  // key is freed by hand; freeing null does nothing.
  if (acceptable(key)) return std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free);
  EVP_PKEY_free(key);
  p = rsa_private_key.data();
  key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(rsa_private_key.size()));
  if (key == nullptr) return fail("RSA private key: UnexpectedError");
  // The size is read before the key is freed, because the error text depends on it: 1024 bits
  // reports TooSmall, 16384 reports TooLarge.
  const int bits = EVP_PKEY_get_bits(key);
  if (acceptable(key)) return std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free);
  EVP_PKEY_free(key);
  return fail(bits < 2048 ? "RSA private key: TooSmall" : "RSA private key: TooLarge");
}

// Size is the byte length of the curve's scalar and coordinates: 32 for P-256, 48 for P-384. The
// error text is supplied by the caller, so it names the curve.
template <std::size_t Size>
Result<SigningKey> ec_key(ByteView value, int nid, std::string_view error, ByteView der) {
  // Some writers drop leading zero bytes, so 24 bytes up to the full size are accepted. The copy
  // below aligns them right: a 31-byte P-256 scalar gets one zero in front. Longer values are
  // refused, which keeps the offset from going negative.
  if (value.size() != Size && !(value.size() >= 24 && value.size() < Size)) return fail(error);
  std::array<std::uint8_t, Size> scalar{};
  std::copy(value.begin(), value.end(), scalar.begin() + static_cast<std::ptrdiff_t>(Size - value.size()));
  detail::BnCtx ctx(BN_CTX_new());
  detail::Group group = detail::curve_group(nid);
  detail::Bn d = detail::bn_from(scalar);
  detail::Point q(group ? EC_POINT_new(group.get()) : nullptr);
  if (!ctx || !group || !d || !q) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  // A private scalar must lie between 1 and the group order minus 1; zero would give the point at
  // infinity.
  if (BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(group.get())) >= 0) return fail(error);
  // Set before the multiplication, so that OpenSSL picks its constant-time code for the secret
  // scalar.
  BN_set_flags(d.get(), BN_FLG_CONSTTIME);
  Bytes point(1 + 2 * Size);
  // The public point is computed from the scalar; a copy stored in the file is not consulted.
  // Uncompressed form is 04, X, Y: 65 bytes for P-256 and 97 for P-384.
  if (EC_POINT_mul(group.get(), q.get(), d.get(), nullptr, nullptr, ctx.get()) != 1 ||
      EC_POINT_point2oct(group.get(), q.get(), POINT_CONVERSION_UNCOMPRESSED, point.data(), point.size(), ctx.get()) !=
          point.size()) {
    return fail(error);
  }
  KeyAlgorithm public_key =
      Size == 32 ? KeyAlgorithm{KeyAlgorithm::EcP256{point}} : KeyAlgorithm{KeyAlgorithm::EcP384{point}};
  SigningKey key{EcSecret<Size>(scalar, point), std::move(public_key), SecretBytes(der.begin(), der.end())};
  // Writing through a volatile pointer keeps the compiler from dropping the stores to an array
  // that is about to go out of scope.
  volatile std::uint8_t* wipe = scalar.data();
  for (std::size_t i = 0; i < Size; ++i) wipe[i] = 0;
  return key;
}

}  // namespace

// Peels PrivateKeyInfo down to the algorithm OID and the inner key octets, then branches on the
// OID. The complete input is copied into the returned key next to the parsed secret.
Result<SigningKey> parse_private_key(ByteView der) {
  auto step = read_element(der, false, 0);
  if (!step) return std::unexpected(step.error());
  if (!step->second.empty()) return fail("trailing bytes after DER element");
  auto fields = step->first.children();
  if (!fields) return std::unexpected(fields.error());
  // Version, algorithm and key octets are required; a longer list passes because optional
  // attributes may follow.
  if (fields->size() < 3) return fail("PrivateKeyInfo");
  auto algorithm = (*fields)[1].children();
  if (!algorithm) return std::unexpected(algorithm.error());
  if (algorithm->empty()) return fail("key algorithm");
  auto id = (*algorithm)[0].oid_text();
  if (!id) return std::unexpected(id.error());
  auto inner = (*fields)[2].expect_tag(0x04, "private key");
  if (!inner) return std::unexpected(inner.error());

  if (*id == oid::kRsaEncryption) {
    auto rsa = read_single_element(inner->content, false);
    if (!rsa) return std::unexpected(rsa.error());
    auto numbers = rsa->children();
    if (!numbers) return std::unexpected(numbers.error());
    if (numbers->size() < 3) return fail("RSAPrivateKey");
    // Element 0 is the version, so modulus and public exponent sit at 1 and 2. The public key is
    // taken from here, the secret from load_rsa.
    KeyAlgorithm::Rsa public_key{strip_sign_octet((*numbers)[1].content), strip_sign_octet((*numbers)[2].content)};
    auto loaded = load_rsa(der, inner->content);
    if (!loaded) return std::unexpected(loaded.error());
    return SigningKey{RsaSecret{std::move(*loaded)}, KeyAlgorithm{std::move(public_key)},
                      SecretBytes(der.begin(), der.end())};
  }
  if (*id != oid::kEcPublicKey) return std::unexpected(SignError::unsupported("private key algorithm " + *id));

  auto ec = read_single_element(inner->content, false);
  if (!ec) return std::unexpected(ec.error());
  auto parts = ec->children();
  if (!parts) return std::unexpected(parts.error());
  if (parts->size() < 2) return fail("ECPrivateKey");
  auto value = (*parts)[1].expect_tag(0x04, "EC private key");
  if (!value) return std::unexpected(value.error());
  std::string curve;
  // Without parameters in the algorithm identifier, the curve has to come from the [0] field
  // inside ECPrivateKey. If parameters are present they decide, and the inner field is not
  // compared.
  if (algorithm->size() == 1) {
    const auto it = std::ranges::find_if(*parts, [](const DerElement& e) { return e.tag == 0xA0; });
    if (it == parts->end()) return fail("EC curve");
    auto named = read_single_element(it->content, false);
    auto text = named ? named->oid_text() : Result<std::string>(std::unexpected(named.error()));
    if (!text) return fail("EC curve");
    curve = std::move(*text);
  } else {
    auto text = (*algorithm)[1].oid_text();
    if (!text) return std::unexpected(text.error());
    curve = std::move(*text);
  }
  if (curve == oid::kP256) return ec_key<32>(value->content, NID_X9_62_prime256v1, "P-256 key", der);
  if (curve == oid::kP384) return ec_key<48>(value->content, NID_secp384r1, "P-384 key", der);
  return std::unexpected(SignError::unsupported("elliptic curve " + curve));
}

}  // namespace quirelet::sign
