#pragma once
// CMS SignedData: reading a signature value or time-stamp token and checking its signer, and
// writing the detached signature that goes into a PDF.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/private_key.hpp"
#include "quirelet/sign/signature_algorithm.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {

inline constexpr std::string_view kNoteBer =
    "The signature is BER-encoded (indefinite lengths) rather than DER; it was read leniently.";
inline constexpr std::string_view kNoteSegmentedContent =
    "The signed content is a constructed (segmented) OCTET STRING, as BER allows; it was read anyway.";
inline constexpr std::string_view kWarningSha1 =
    "This signature uses SHA-1, a weak hash algorithm: collisions in it have been demonstrated. It still validates "
    "because many documents signed years ago use it, but it should not be relied on.";
inline constexpr std::string_view kWarningRipemd160 =
    "This signature uses RIPEMD-160, a legacy 160-bit hash algorithm that is no longer recommended for signatures. It "
    "still validates, but it should not be relied on.";
inline constexpr std::string_view kWarningMixedHashes =
    "The signature algorithm and the SignerInfo's digest algorithm name different hashes; the signature was made "
    "with the SignerInfo's.";

struct IssuerAndSerialNumber {
  Bytes issuer;  // the Name's whole DER
  Bytes serial;  // content octets as stored
};
struct SubjectKeyIdentifier {
  Bytes key_id;
};
using SignerIdentifier = std::variant<IssuerAndSerialNumber, SubjectKeyIdentifier>;

struct SignerInfo {
  SignerIdentifier sid;
  DigestAlgorithm digest_algorithm = DigestAlgorithm::Sha256;
  std::optional<Bytes> signed_attributes;  // re-tagged as SET OF: what the signature covers
  std::optional<std::string> content_type;
  std::optional<Bytes> message_digest;
  std::optional<UtcDateTime> signing_time;
  bool has_signing_certificate = false;
  SignatureAlgorithm signature_algorithm;
  Bytes signature;
  bool has_timestamp_attribute = false;
  std::optional<Bytes> timestamp_token;
};

struct SignedData {
  SignerInfo signer;
  std::vector<Certificate> certificates;
  std::vector<std::string> notes;
  std::optional<Bytes> content;
};

[[nodiscard]] Result<SignedData> parse_signed_data(ByteView bytes);
[[nodiscard]] Result<SignerInfo> parse_signer_info(const DerElement& element);
[[nodiscard]] const Certificate* find_signer_certificate(const SignedData& data);
[[nodiscard]] std::optional<Certificate> extract_signer_certificate(ByteView bytes);
[[nodiscard]] std::vector<Certificate> extract_cms_certificates(ByteView bytes);
// `content_digest` counts only without signed attributes.
[[nodiscard]] Result<bool> verify_signer_info(const SignerInfo& signer, const Certificate& certificate,
                                              ByteView content_digest, Notes& notes);
[[nodiscard]] Result<bool> verify_signer_info_quiet(const SignerInfo& signer, const Certificate& certificate,
                                                    ByteView content_digest);
// The common X.509 shape (to-be-signed bytes, AlgorithmIdentifier, value); every error is false.
[[nodiscard]] bool verify_signed_object(ByteView tbs, ByteView algorithm_identifier, ByteView signature,
                                        const Certificate& signer);

// A detached CAdES signature of `document_digest` with contentType, messageDigest and
// signing-certificate-v2 signed attributes.
[[nodiscard]] Result<Bytes> build_signed_data(const SigningKey& key, const Certificate& signer_certificate,
                                              std::span<const Certificate> chain, DigestAlgorithm digest_algorithm,
                                              ByteView document_digest);
// The message with the token as the signer's time-stamp unsigned attribute.
[[nodiscard]] Result<Bytes> add_timestamp_token(ByteView message, ByteView token);
[[nodiscard]] Bytes encode_attribute(std::string_view type, ByteView value);

}  // namespace quirelet::sign
