/*
 * Turns a DER AlgorithmIdentifier into a signature scheme with its digest and, for RSA-PSS, its
 * mask digest and salt length. The OID decides the path: RSA-PSS takes its details from the
 * parameters, while every other OID is looked up in a fixed table and its parameters are not read.
 * Structural errors and unknown algorithms come back as errors, not as a default.
 */
#include "quirelet/sign/signature_algorithm.hpp"

#include <array>

#include "oids.hpp"

namespace quirelet::sign {
namespace {

using enum SignatureScheme;
using D = DigestAlgorithm;

// An empty digest means that the OID names only a key type or, for Ed25519, a scheme with its hash
// built in.
struct AlgorithmRow {
  std::string_view oid;
  SignatureScheme scheme;
  std::optional<DigestAlgorithm> digest;
};

// Keep the array size equal to the number of rows: a larger size would compile and leave blank
// rows with an empty OID. RSA-PSS has no row because its OID does not tell the digest.
const std::array<AlgorithmRow, 30> kAlgorithms{{
    {"1.2.840.113549.1.1.5", RsaPkcs1v15, D::Sha1},
    {"1.2.840.113549.1.1.14", RsaPkcs1v15, D::Sha224},
    {"1.2.840.113549.1.1.11", RsaPkcs1v15, D::Sha256},
    {"1.2.840.113549.1.1.12", RsaPkcs1v15, D::Sha384},
    {"1.2.840.113549.1.1.13", RsaPkcs1v15, D::Sha512},
    {"1.2.840.113549.1.1.15", RsaPkcs1v15, D::Sha512_224},
    {"1.2.840.113549.1.1.16", RsaPkcs1v15, D::Sha512_256},
    {"2.16.840.1.101.3.4.3.13", RsaPkcs1v15, D::Sha3_224},
    {"2.16.840.1.101.3.4.3.14", RsaPkcs1v15, D::Sha3_256},
    {"2.16.840.1.101.3.4.3.15", RsaPkcs1v15, D::Sha3_384},
    {"2.16.840.1.101.3.4.3.16", RsaPkcs1v15, D::Sha3_512},
    {"1.3.36.3.3.1.2", RsaPkcs1v15, D::Ripemd160},
    {"1.2.840.113549.1.1.1", RsaPkcs1v15, std::nullopt},
    {"1.2.840.10045.4.1", Ecdsa, D::Sha1},
    {"1.2.840.10045.4.3.1", Ecdsa, D::Sha224},
    {"1.2.840.10045.4.3.2", Ecdsa, D::Sha256},
    {"1.2.840.10045.4.3.3", Ecdsa, D::Sha384},
    {"1.2.840.10045.4.3.4", Ecdsa, D::Sha512},
    {"2.16.840.1.101.3.4.3.9", Ecdsa, D::Sha3_224},
    {"2.16.840.1.101.3.4.3.10", Ecdsa, D::Sha3_256},
    {"2.16.840.1.101.3.4.3.11", Ecdsa, D::Sha3_384},
    {"2.16.840.1.101.3.4.3.12", Ecdsa, D::Sha3_512},
    {"0.4.0.127.0.7.1.1.4.1.1", Ecdsa, D::Sha1},
    {"0.4.0.127.0.7.1.1.4.1.2", Ecdsa, D::Sha224},
    {"0.4.0.127.0.7.1.1.4.1.3", Ecdsa, D::Sha256},
    {"0.4.0.127.0.7.1.1.4.1.4", Ecdsa, D::Sha384},
    {"0.4.0.127.0.7.1.1.4.1.5", Ecdsa, D::Sha512},
    {"0.4.0.127.0.7.1.1.4.1.6", Ecdsa, D::Ripemd160},
    {"1.2.840.10045.2.1", Ecdsa, std::nullopt},
    {"1.3.101.112", Ed25519, std::nullopt},
}};

// The one element inside an explicit tag, read as strictly as the tag itself was.
Result<DerElement> explicit_inner(const DerElement& tagged) {
  return read_single_element(tagged.content, tagged.ber);
}

}  // namespace

// Serves both the PSS hash and the hash inside MGF1. Only the OID in front is read; whatever
// follows it, such as a NULL, is ignored.
Result<DigestAlgorithm> pss_hash_parameter(const DerElement& identifier) {
  auto parts = identifier.children();
  if (!parts) return std::unexpected(parts.error());
  if (parts->empty()) return std::unexpected(SignError::malformed("PSS hash"));
  auto id = parts->front().oid_text();
  if (!id) return std::unexpected(id.error());
  const auto digest = DigestAlgorithm::from_oid(*id);
  if (!digest) return std::unexpected(SignError::unsupported("digest " + *id));
  return *digest;
}

SignError mgf1_hash_malformed() {
  return SignError::malformed("MGF1 hash");
}

// Leading zeros go first, so a sign octet does not count towards the width: at width 4, 00 00 01
// 02 03 becomes 00 01 02 03. At width 2 the same value does not fit and gives no result. Zero or
// empty input gives all zeros.
std::optional<Bytes> left_pad_integer(std::size_t width, ByteView bytes) {
  while (!bytes.empty() && bytes.front() == 0) bytes = bytes.subspan(1);
  if (bytes.size() > width) return std::nullopt;
  Bytes out(width - bytes.size(), 0);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// Absent parameters, or ones that are not a SEQUENCE, leave the defaults of PssParameters, and so
// does each field left out. The MGF1 digest does not follow the hash: naming only the hash keeps
// the default mask digest. Other tags are skipped, and a repeated field overwrites the earlier
// one.
Result<PssParameters> parse_pss_parameters(const std::optional<DerElement>& parameters) {
  PssParameters out;
  if (!parameters || parameters->tag != 0x30) return out;
  auto fields = parameters->children();
  if (!fields) return std::unexpected(fields.error());
  for (const DerElement& field : *fields) {
    if (field.tag != 0xA0 && field.tag != 0xA1 && field.tag != 0xA2) continue;
    auto inner = explicit_inner(field);
    if (!inner) return std::unexpected(inner.error());
    if (field.tag == 0xA0) {
      auto digest = pss_hash_parameter(*inner);
      if (!digest) return std::unexpected(digest.error());
      out.digest = *digest;
    } else if (field.tag == 0xA1) {
      auto mgf = inner->children();
      if (!mgf) return std::unexpected(mgf.error());
      // The empty string stands in so that front() is not called on an empty list. An unreadable
      // OID is reported as unsupported too.
      auto id = mgf->empty() ? Result<std::string>(std::string()) : mgf->front().oid_text();
      if (mgf->empty() || !id || *id != oid::kMgf1) {
        return std::unexpected(SignError::unsupported("PSS mask generation function other than MGF1"));
      }
      // MGF1 must name its hash here; none is assumed.
      if (mgf->size() < 2) return std::unexpected(mgf1_hash_malformed());
      auto digest = pss_hash_parameter((*mgf)[1]);
      if (!digest) return std::unexpected(digest.error());
      out.mgf1_digest = *digest;
    } else {
      auto salt = inner->small_uint();
      if (!salt) return std::unexpected(salt.error());
      out.salt_length = *salt;
    }
  }
  return out;
}

Result<SignatureAlgorithm> parse_signature_algorithm(const DerElement& identifier) {
  auto parts = identifier.children();
  if (!parts) return std::unexpected(parts.error());
  if (parts->empty()) return std::unexpected(SignError::malformed("empty algorithm"));
  auto id = parts->front().oid_text();
  if (!id) return std::unexpected(id.error());
  if (*id == oid::kRsaPss) {
    std::optional<DerElement> parameters;
    if (parts->size() > 1) parameters = (*parts)[1];
    auto pss = parse_pss_parameters(parameters);
    if (!pss) return std::unexpected(pss.error());
    return SignatureAlgorithm{RsaPss, pss->digest, pss->salt_length, pss->mgf1_digest};
  }
  for (const AlgorithmRow& row : kAlgorithms) {
    // The SHA-1 here only fills the mask digest slot, which has no meaning outside PSS.
    if (row.oid == *id) return SignatureAlgorithm{row.scheme, row.digest, std::nullopt, DigestAlgorithm::Sha1};
  }
  return std::unexpected(SignError::unsupported("signature algorithm " + *id));
}

}  // namespace quirelet::sign
