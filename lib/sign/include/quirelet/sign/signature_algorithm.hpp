#pragma once
// Signature AlgorithmIdentifiers as understood: which scheme to run and which hash they name.
#include <cstdint>
#include <optional>

#include "quirelet/sign/der.hpp"
#include "quirelet/sign/digest.hpp"

namespace quirelet::sign {

enum class SignatureScheme : std::uint8_t { RsaPkcs1v15, RsaPss, Ecdsa, Ed25519 };

struct SignatureAlgorithm {
  SignatureScheme scheme = SignatureScheme::RsaPkcs1v15;
  std::optional<DigestAlgorithm> digest;
  std::optional<std::uint64_t> salt_length;  // RsaPss only; absent accepts any salt length
  DigestAlgorithm mgf1_digest = DigestAlgorithm::Sha1;

  friend bool operator==(const SignatureAlgorithm&, const SignatureAlgorithm&) = default;
};

struct PssParameters {
  DigestAlgorithm digest = DigestAlgorithm::Sha1;
  std::uint64_t salt_length = 20;
  DigestAlgorithm mgf1_digest = DigestAlgorithm::Sha1;
};

[[nodiscard]] Result<SignatureAlgorithm> parse_signature_algorithm(const DerElement& identifier);
[[nodiscard]] Result<PssParameters> parse_pss_parameters(const std::optional<DerElement>& parameters);

// Reads the hash AlgorithmIdentifier inside RSASSA-PSS parameters or MGF1. These two helpers are
// also called read_pss_hash_algorithm and mgf1_hash_missing; the legacy signature check that
// shares them named them first.
[[nodiscard]] Result<DigestAlgorithm> pss_hash_parameter(const DerElement& identifier);
[[nodiscard]] SignError mgf1_hash_malformed();
// The unsigned big-endian number in exactly `width` bytes; none when it does not fit.
[[nodiscard]] std::optional<Bytes> left_pad_integer(std::size_t width, ByteView bytes);

}  // namespace quirelet::sign
