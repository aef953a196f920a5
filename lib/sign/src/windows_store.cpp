// Identities of the personal certificate store, reached through the platform's store and key
// provider calls in the order the Windows store expects them: open, walk the certificates,
// acquire each key silently, check it against the certificate, close.
#include "quirelet/sign/windows_store.hpp"

#include <openssl/obj_mac.h>

#include <cstdio>

#include "bignum.hpp"
#include "names_detail.hpp"
#include "oids.hpp"
#include "quirelet/base/chars.hpp"
#include "verify_detail.hpp"

namespace quirelet::sign {
namespace {

using detail::Bn;

// windows_store_id puts this in front of the certificate digest, and find_windows_store_id strips
// it again before comparing common names.
constexpr std::string_view kPrefix = "windows:";
constexpr std::string_view kInvalidHashLength = "Invalid hash length";

// The status is padded to eight lowercase hex digits, so 0x57 reads "Error code 00000057"; with
// the terminator that takes 20 of the 32 bytes.
std::string error_code_text(platform::StoreStatus status) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "Error code %08x", static_cast<unsigned>(status));
  return buffer;
}

std::string lower_hex(ByteView bytes) {
  return base::hex_text(bytes, base::HexCase::Lower);
}

// Whether the provider's key is the kind the certificate announces; a failed query is a mismatch.
bool key_fits(const platform::StoreKey& key, const KeyAlgorithm& public_key) {
  const auto group = key.algorithm_group();
  if (!group) return false;
  if (public_key.get<KeyAlgorithm::Rsa>()) return *group == "RSA";
  std::uint32_t bits = 0;
  if (public_key.get<KeyAlgorithm::EcP256>()) {
    bits = 256;
  } else if (public_key.get<KeyAlgorithm::EcP384>()) {
    bits = 384;
  } else {
    // Other key kinds, P-521 among them, stop here, so the listing offers no identity that
    // sign_with_windows_store would refuse as unsupported.
    return false;
  }
  if (*group != "ECDSA") return false;
  // The group name alone doesn't tell P-256 from P-384, so the key length has to match the curve
  // as well.
  const auto length = key.length();
  return length && *length == bits;
}

// The hash name the key provider is given. Only the three SHA-2 hashes have one: a hash of the
// same length from another family would otherwise be labelled SHA-2 in an RSA signature.
std::string_view hash_algorithm_name(DigestAlgorithm digest) {
  switch (digest) {
    case DigestAlgorithm::Sha256: return "SHA256";
    case DigestAlgorithm::Sha384: return "SHA384";
    case DigestAlgorithm::Sha512: return "SHA512";
    // The empty name is the signal for "no hash to offer"; the signing call tests for it before it
    // hashes anything.
    default: return {};
  }
}

SignError not_signed(std::string_view reason) {
  return SignError::crypto("the Windows certificate store didn't sign (key use may have been cancelled): " +
                           std::string(reason));
}

// The provider's r||s as a DER ECDSA-Sig-Value, after checking 0 < r, s < n.
Result<Bytes> ecdsa_der_from_raw(ByteView raw, int nid, std::size_t width, std::string_view curve) {
  const auto invalid = [&] {
    return std::unexpected(
        SignError::crypto("CNG returned an invalid " + std::string(curve) + " signature: signature error"));
  };
  // The exact length comes first because the split below relies on it: for P-256 the value must be
  // 64 bytes, r in the first 32 and s in the last 32.
  if (raw.size() != 2 * width) return invalid();
  const detail::Group group = detail::curve_group(nid);
  if (!group) return std::unexpected(SignError::crypto("elliptic-curve arithmetic unavailable"));
  // The order is borrowed from the group, so the group must outlive its use and the pointer must
  // not be freed.
  const BIGNUM* n = EC_GROUP_get0_order(group.get());
  const ByteView r = raw.first(width);
  const ByteView s = raw.subspan(width);
  for (const ByteView part : {r, s}) {
    const Bn value = detail::bn_from(part);
    if (!value || BN_is_zero(value.get()) || BN_cmp(value.get(), n) >= 0) return invalid();
  }
  // DER integers have no fixed width, so the length of the result varies between signatures
  // although the raw input's does not.
  return der_sequence({der_unsigned_integer(r), der_unsigned_integer(s)});
}

}  // namespace

// The digest covers the whole DER certificate, so a renewed certificate with the same subject gets
// a new identifier. The text is 72 characters long: the prefix and 64 hex digits.
std::string windows_store_id(const Certificate& certificate) {
  return std::string(kPrefix) + lower_hex(compute_digest(DigestAlgorithm::Sha256, certificate.der));
}

// Failing to open the store is the one error. A certificate that can't be parsed, has no
// obtainable key or doesn't fit its key is skipped, so an empty list is a valid result.
Result<std::vector<WindowsStoreIdentity>> list_windows_store_ids(const platform::CertificateStoreSettings& settings) {
  auto store = platform::open_personal_store(settings);
  if (!store) {
    return std::unexpected(SignError::crypto("the Windows Current User Personal store couldn't be opened: " +
                                             error_code_text(store.error())));
  }
  std::vector<WindowsStoreIdentity> ids;
  for (std::size_t i = 0; i < (*store)->certificate_count(); ++i) {
    auto certificate = parse_certificate((*store)->certificate(i));
    if (!certificate) continue;
    auto key = (*store)->acquire_key(i);
    if (!key || !key_fits(**key, certificate->public_key)) continue;
    auto signer =
        std::make_shared<const StoreSigner>(StoreSigner{certificate->public_key, StoreKeyHandle(std::move(*key))});
    SigningKey signing_key{std::shared_ptr<const StoreSigner>(std::move(signer)), certificate->public_key, {}};
    // The name must be read before the next line moves the certificate away.
    std::string name = certificate->display_name();
    ids.push_back(WindowsStoreIdentity{{std::move(signing_key), std::move(*certificate), {}, std::move(name)}});
  }
  return ids;
}

// Accepts the full identifier or a common name, with or without the prefix: "windows:Ann" and
// "Ann" both find the common name Ann. The first match in store order wins when names repeat. A
// bare digest without the prefix doesn't match as an identifier.
Result<DigitalId> find_windows_store_id(const platform::CertificateStoreSettings& settings,
                                        std::string_view identifier) {
  auto ids = list_windows_store_ids(settings);
  if (!ids) return std::unexpected(std::move(ids.error()));
  const std::string_view name = identifier.size() >= kPrefix.size() && identifier.starts_with(kPrefix)
                                    ? identifier.substr(kPrefix.size())
                                    : identifier;
  for (auto& id : *ids) {
    if (windows_store_id(id.certificate) == identifier) return std::move(id);
    const std::string* common_name = detail::first_attribute(id.certificate.subject, oid::kCommonName);
    if (common_name != nullptr && *common_name == name) return std::move(id);
  }
  return std::unexpected(SignError::crypto("no Windows certificate store identity " + std::string(identifier)));
}

Result<Bytes> sign_with_windows_store(const StoreSigner& signer, DigestAlgorithm digest, ByteView data) {
  const bool rsa = signer.public_key.get<KeyAlgorithm::Rsa>() != nullptr;
  const bool p256 = signer.public_key.get<KeyAlgorithm::EcP256>() != nullptr;
  const bool p384 = signer.public_key.get<KeyAlgorithm::EcP384>() != nullptr;
  if (!rsa && !p256 && !p384) {
    return std::unexpected(
        SignError::unsupported("this public-key algorithm is not supported by Windows certificate-store signing"));
  }
  const std::string_view algorithm = hash_algorithm_name(digest);
  if (algorithm.empty()) return std::unexpected(not_signed(kInvalidHashLength));
  const Bytes hash = compute_digest(digest, data);
  // A signer without a key reports the same kind of status text as a failed provider call.
  if (!signer.key) return std::unexpected(not_signed(error_code_text(platform::kStoreInvalidParameter)));

  const auto padding = rsa ? platform::StorePadding::Pkcs1 : platform::StorePadding::None;
  // The provider is called twice with the same arguments: an empty output asks for the size, then
  // the second call fills a buffer of that size.
  const auto size = signer.key->sign_hash(hash, algorithm, padding, {});
  if (!size) return std::unexpected(not_signed(error_code_text(size.error())));
  Bytes signature(*size);
  const auto written = signer.key->sign_hash(hash, algorithm, padding, signature);
  if (!written) return std::unexpected(not_signed(error_code_text(written.error())));
  // Trimming to the count written matters for ECDSA, whose conversion below accepts one exact
  // length.
  signature.resize(*written);
  if (rsa) return signature;
  // The widths are the field sizes in bytes: 256 / 8 = 32 and 384 / 8 = 48. RSA values need no
  // conversion and have already been returned.
  return p256 ? ecdsa_der_from_raw(signature, NID_X9_62_prime256v1, 32, "P-256")
              : ecdsa_der_from_raw(signature, NID_secp384r1, 48, "P-384");
}

}  // namespace quirelet::sign
