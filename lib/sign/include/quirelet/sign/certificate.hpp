#pragma once
// X.509 certificates, their public keys and names, and the texts people see them by.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/sign/der.hpp"

namespace quirelet::sign {

// An EC public point as stored (SEC 1); `Curve` only tells the curves apart.
template <int Curve>
struct EcPoint {
  Bytes point;
  friend bool operator==(const EcPoint&, const EcPoint&) = default;
};

// A public key: the variants in their fixed order.
struct KeyAlgorithm {
  struct Rsa {
    Bytes modulus;
    Bytes exponent;
    friend bool operator==(const Rsa&, const Rsa&) = default;
  };
  using EcP256 = EcPoint<0>;
  using EcP384 = EcPoint<1>;
  using EcP521 = EcPoint<2>;
  using BrainpoolP256r1 = EcPoint<3>;
  using BrainpoolP384r1 = EcPoint<4>;
  using BrainpoolP512r1 = EcPoint<5>;
  struct Ed25519 {
    Bytes key;
    friend bool operator==(const Ed25519&, const Ed25519&) = default;
  };
  struct Unsupported {
    std::string description;
    Bytes der;  // the whole SubjectPublicKeyInfo
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
  };

  std::variant<Rsa, EcP256, EcP384, EcP521, BrainpoolP256r1, BrainpoolP384r1, BrainpoolP512r1, Ed25519, Unsupported>
      value;

  friend bool operator==(const KeyAlgorithm&, const KeyAlgorithm&) = default;
  template <typename V>
  [[nodiscard]] const V* get() const noexcept {
    return std::get_if<V>(&value);
  }

  [[nodiscard]] Bytes to_public_key_info() const;
  [[nodiscard]] std::string display_name() const;
};

// A Name: attributes decoded to text in stored order (RDNs flattened), plus its exact DER, by
// which names are compared everywhere.
struct DistinguishedName {
  std::vector<std::pair<std::string, std::string>> attributes;
  Bytes der;

  friend bool operator==(const DistinguishedName&, const DistinguishedName&) = default;

  [[nodiscard]] static Result<DistinguishedName> parse(const DerElement& element);
  // "CN=…, O=…": keys for the common attributes, the OID text for the others; no escaping.
  [[nodiscard]] std::string format() const;
};

// The name of a new self-signed ID from what the user typed; empty values are left out.
[[nodiscard]] DistinguishedName build_subject_name(std::string_view common_name, std::string_view organizational_unit,
                                                   std::string_view organization, std::string_view email,
                                                   std::string_view country);

struct Certificate {
  Bytes der;
  Bytes tbs_der;
  Bytes signature_algorithm;
  Bytes signature_value;
  std::uint64_t version = 0;
  Bytes serial;
  DistinguishedName issuer;
  DistinguishedName subject;
  UtcDateTime not_before;
  UtcDateTime not_after;
  KeyAlgorithm public_key;
  bool is_ca = false;
  bool has_basic_constraints = false;
  std::optional<std::uint32_t> path_len_constraint;
  std::optional<std::uint16_t> key_usage;
  std::optional<Bytes> subject_key_id;
  std::optional<Bytes> authority_key_id;
  std::optional<std::vector<std::string>> extended_key_usage;
  std::vector<std::string> ocsp_urls;
  std::vector<std::string> crl_urls;

  friend bool operator==(const Certificate&, const Certificate&) = default;

  [[nodiscard]] Certificate clone() const { return *this; }
  // First commonName, else first organizationName, else the formatted subject.
  [[nodiscard]] std::string display_name() const;
  // notBefore <= time <= notAfter.
  [[nodiscard]] bool is_valid_at(const UtcDateTime& time) const { return not_before <= time && time <= not_after; }
  // True only when this certificate's signature verifies with the issuer's public key.
  [[nodiscard]] bool is_signed_by(const Certificate& issuer) const;
  // RFC 7468 text with 64-character lines and LF line ends.
  [[nodiscard]] std::string to_pem() const;
  // The serial's content octets as uppercase hexadecimal.
  [[nodiscard]] std::string serial_hex() const;
};

[[nodiscard]] Result<Certificate> parse_certificate(ByteView der);
[[nodiscard]] Result<KeyAlgorithm> parse_public_key_info(const DerElement& element);

}  // namespace quirelet::sign
