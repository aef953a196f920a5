#pragma once
// Does this signature value, made with this public key under this algorithm, sign this digest?
// True, false, or an error when the key itself cannot be used. Tolerated deviations are
// appended to the caller's notes.
#include <optional>
#include <string>
#include <vector>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/signature_algorithm.hpp"

namespace quirelet::sign {

using Notes = std::vector<std::string>;

inline constexpr std::string_view kNoteDigestInfoWithoutNull =
    "The RSA signature's DigestInfo has no NULL parameter (older signers write it so); it was read anyway.";
inline constexpr std::string_view kNoteRsaLength =
    "The RSA signature value does not have the length of the key's modulus (leading zero bytes dropped or added); it "
    "was read anyway.";
inline constexpr std::string_view kNoteEcdsaNotCanonical =
    "The ECDSA signature is not in canonical DER (trailing bytes, padding or a missing sign byte); it was read "
    "anyway.";
inline constexpr std::string_view kNoteEcdsaRaw =
    "The ECDSA signature is the raw r and s values instead of a DER sequence; it was read anyway.";

[[nodiscard]] Result<bool> verify_signature_value(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm,
                                                  DigestAlgorithm digest_algorithm, ByteView digest, ByteView signature,
                                                  Notes& notes);
// Ed25519 signs the whole message.
[[nodiscard]] Result<bool> verify_message_signature(const KeyAlgorithm& key, const SignatureAlgorithm& algorithm,
                                                    ByteView message, ByteView signature);
// RSAVP1 with a tolerant length rule: EM as many bytes as the modulus, or none when the value
// cannot be a signature.
[[nodiscard]] Result<std::optional<Bytes>> rsa_public_operation(ByteView modulus, ByteView exponent, ByteView signature,
                                                                Notes& notes);
[[nodiscard]] Bytes encode_digest_info(DigestAlgorithm algorithm, ByteView digest, bool with_null);
[[nodiscard]] Bytes mgf1_mask(DigestAlgorithm algorithm, ByteView seed, std::size_t length);
// r followed by s, each `field_size` bytes; none when the value is neither DER nor raw.
[[nodiscard]] std::optional<Bytes> read_ecdsa_signature(ByteView signature, std::size_t field_size, Notes& notes);

}  // namespace quirelet::sign
