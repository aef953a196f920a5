#pragma once
// New encryption values for a document that is to be saved protected.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::crypt {

enum class EncryptionAlgorithm : std::uint8_t { Rc4_40, Rc4_128, Aes128, Aes256 };

struct EncryptionSettings {
  // Fresh randomness from the caller; every random value of the new encryption (file key,
  // salts, /Perms filler, a new file identifier) is derived from it, so equal settings give
  // equal output.
  std::array<std::uint8_t, 32> seed{};
  std::string user_password;               // UTF-8, possibly empty
  std::string owner_password;              // UTF-8; empty means the user password also opens as owner
  std::uint32_t permissions = 0xFFFFFFFF;  // the /P bits wanted
  EncryptionAlgorithm algorithm = EncryptionAlgorithm::Aes256;
  bool encrypt_metadata = true;
};

// The handler whose dictionary holds every value to be written (/O, /U, /OE, /UE, /Perms, /P
// ...), with the file key and opened_as_user false. Cannot fail.
[[nodiscard]] StandardSecurityHandler new_encryption(const EncryptionSettings& settings, ByteView file_id);

// Why a password of the settings cannot protect a file: AES-256 passwords must pass SASLprep, or
// readers that prepare passwords as the standard asks could never open the file with them.
// Checked before new_encryption.
[[nodiscard]] std::optional<CryptError> refused_password(const EncryptionSettings& settings);

// The fixed label hashed into a new file identifier; it never changes between builds.
inline constexpr std::string_view kFileIdentifierLabel = "document id";

// The 16-byte file identifier made for a document without a usable /ID: two SipHash-1-3 values
// of the seed, each written most significant byte first.
[[nodiscard]] std::array<std::uint8_t, 16> new_file_identifier(const std::array<std::uint8_t, 32>& seed);

}  // namespace quirelet::crypt
