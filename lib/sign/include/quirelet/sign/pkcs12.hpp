#pragma once
// Digital IDs in files: PKCS #12 (RFC 7292) given as DER, PEM or bare Base64, opened with the
// password, turned into a DigitalId that can sign, and written back password-protected.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/private_key.hpp"
#include "quirelet/sign/secret.hpp"

namespace quirelet::sign {

// ---- Text forms of a digital-ID file and of signature values.

// The DER of the PFX: the input itself (a view) or decoded PEM/Base64 text (owned).
[[nodiscard]] Result<OctetBytes> unarmor_digital_id(ByteView input);
// Strict Base64 after every ASCII whitespace byte is removed.
[[nodiscard]] Result<Bytes> decode_base64_text(ByteView text);
[[nodiscard]] std::string hex_upper(ByteView bytes);
// Upper-case hexadecimal pairs separated by spaces, the way fingerprints are read out ("0A FF 00").
[[nodiscard]] std::string spaced_hex_upper(ByteView bytes);

// ---- Password-based protection.

// Iteration counts above this are refused rather than run: a hostile file could otherwise ask
// for hours of key derivation.
inline constexpr std::uint32_t kMaxPkcs12Iterations = 10'000'000;

// UTF-16 big-endian code units and a two-byte terminator.
[[nodiscard]] SecretBytes bmp_password(std::string_view password);
// RFC 7292 appendix B.2; `digest` is SHA-1 or one of SHA-224 to SHA-512. A count of 0 acts as 1.
[[nodiscard]] SecretBytes pkcs12_kdf(DigestAlgorithm digest, ByteView password_bmp, ByteView salt, std::uint8_t id,
                                     std::uint32_t iterations, std::size_t length);
[[nodiscard]] Bytes compute_pkcs12_mac(DigestAlgorithm digest, ByteView key, ByteView data);
[[nodiscard]] Result<SecretBytes> decrypt_pkcs12_content(const DerElement& algorithm, std::string_view password,
                                                         ByteView encrypted,
                                                         std::uint32_t max_iterations = kMaxPkcs12Iterations);

// ---- Reading.

enum class BagKind : std::uint8_t { Key, Cert };

struct Pkcs12Bag {
  BagKind kind = BagKind::Cert;
  SecretBytes data;  // PKCS #8 PrivateKeyInfo or certificate DER
  std::optional<Bytes> local_key_id;
  std::optional<std::string> friendly_name;
};

[[nodiscard]] Result<std::vector<Pkcs12Bag>> read_pkcs12_bags(ByteView pfx, std::string_view password,
                                                              std::uint32_t max_iterations = kMaxPkcs12Iterations);
[[nodiscard]] Result<void> parse_safe_contents(ByteView safe_contents, std::string_view password,
                                               std::vector<Pkcs12Bag>& bags,
                                               std::uint32_t max_iterations = kMaxPkcs12Iterations);

struct DigitalId {
  SigningKey key;
  Certificate certificate;
  std::vector<Certificate> chain;  // file order, the signer's certificate left out
  std::optional<std::string> name;
};

[[nodiscard]] Result<DigitalId> read_digital_id(ByteView file, std::string_view password,
                                                std::uint32_t max_iterations = kMaxPkcs12Iterations);
// The certificate bags that parse, with their bags, in list order.
[[nodiscard]] std::vector<std::pair<const Pkcs12Bag*, Certificate>> collect_bag_certificates(
    const std::vector<Pkcs12Bag>& bags);

// ---- Writing: PBES2 (PBKDF2-HMAC-SHA-256, AES-256-CBC) and an HMAC-SHA-256 MAC.

[[nodiscard]] Result<Bytes> write_digital_id(const DigitalId& id, std::string_view password);
// An EncryptedPrivateKeyInfo of `plaintext` under fresh salt and IV.
[[nodiscard]] Result<Bytes> pbes2_encrypt(std::string_view password, ByteView plaintext);
[[nodiscard]] Bytes encode_cert_bag(std::optional<ByteView> attributes, ByteView certificate);

}  // namespace quirelet::sign
