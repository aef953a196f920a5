#pragma once
// Revocation data a document carries: certificate revocation lists and OCSP responses, and the
// answer each gives for one certificate at one time.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/digest.hpp"

namespace quirelet::sign {

// One source's answer for one certificate: Good (usable, does not list it), Revoked (listed, with
// the revocation time) or Unknown (no usable answer at that time).
struct RevocationStatus {
  struct Good {
    friend bool operator==(const Good&, const Good&) = default;
  };
  struct Revoked {
    UtcDateTime time;
    friend bool operator==(const Revoked&, const Revoked&) = default;
  };
  struct Unknown {
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };

  std::variant<Good, Revoked, Unknown> value;

  template <typename V>
  [[nodiscard]] const V* get() const noexcept {
    return std::get_if<V>(&value);
  }
  friend bool operator==(const RevocationStatus&, const RevocationStatus&) = default;
};

inline constexpr std::size_t kMaxRevocationData = 2 * 1024 * 1024;

struct RevokedEntry {
  Bytes serial_number;  // one leading 0x00 dropped when more bytes follow
  UtcDateTime revocation_date;
};

struct Crl {
  Bytes tbs_der;
  Bytes signature_algorithm;
  Bytes signature_value;
  Bytes issuer_der;
  std::vector<RevokedEntry> revoked;
  UtcDateTime this_update;
  std::optional<UtcDateTime> next_update;
};

[[nodiscard]] Result<Crl> parse_crl(ByteView bytes);
// Unknown unless the list comes from `issuer`, verifies with its key and covers `time`.
[[nodiscard]] RevocationStatus crl_certificate_status(const Crl& crl, const Certificate& certificate,
                                                      const Certificate& issuer, const UtcDateTime& time);

enum class ResponderIdKind : std::uint8_t { ByName, ByKey };

// What one OCSP single response says of a certificate.
struct CertStatus {
  struct Good {};
  struct Revoked {
    UtcDateTime time;
  };
  struct Unknown {};

  std::variant<Good, Revoked, Unknown> value;

  template <typename V>
  [[nodiscard]] const V* get() const noexcept {
    return std::get_if<V>(&value);
  }
};

struct OcspSingleResponse {
  Bytes issuer_name_hash;
  Bytes issuer_key_hash;
  Bytes serial_number;  // one leading 0x00 dropped when more bytes follow
  DigestAlgorithm hash_algorithm = DigestAlgorithm::Sha1;
  UtcDateTime this_update;
  std::optional<UtcDateTime> next_update;
  CertStatus status;
};

struct OcspResponse {
  ResponderIdKind responder_kind = ResponderIdKind::ByName;
  Bytes responder_id;  // the Name DER, or the key hash
  std::optional<Certificate> responder_certificate;
  Bytes tbs_der;
  Bytes signature_algorithm;
  Bytes signature_value;
  std::vector<OcspSingleResponse> responses;
};

[[nodiscard]] Result<OcspResponse> parse_ocsp_response(ByteView bytes);
// Unknown unless the responder is the issuer or its delegated OCSP signer, the signature
// verifies, and the first single response for the certificate covers `time`.
[[nodiscard]] RevocationStatus ocsp_certificate_status(const OcspResponse& response, const Certificate& certificate,
                                                       const Certificate& issuer, const UtcDateTime& time);
// The subjectPublicKey bits RFC 6960 hashes for issuerKeyHash and a responderID byKey.
[[nodiscard]] Bytes public_key_bytes(const KeyAlgorithm& key);

}  // namespace quirelet::sign
