#pragma once
// The renderer's standard security handler: the file key from one password for revisions 2 to
// 6, the check that the password opens the document, and the decryption of one object's
// strings and stream data. Built once while a document is opened, then only read, from any
// thread; nothing here keeps state between calls.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-syntax/context.hpp"

namespace quirelet::pdf_syntax {

// Why the security setup refused a document; the values are the codes of the open errors
// that carry them.
enum class DecryptionError : std::uint8_t {
  PasswordProtected = 1,     // the password does not open the document
  InvalidEncryption = 2,     // an entry the setup needs is missing or unusable
  UnsupportedAlgorithm = 3,  // a handler other than Standard, or a /V it does not serve
};

// The cipher of one crypt filter, numbered as the filter methods are.
enum class CryptMethod : std::uint8_t {
  None = 0,   // "None" or "Identity": bytes pass unchanged
  V2 = 1,     // RC4 under the object key
  AESV2 = 2,  // AES-128 in CBC mode under the object key
  AESV3 = 3,  // AES-256 in CBC mode under the file key itself
};

// How a document is encrypted. Kinds 2 and 3 decrypt alike; they differ only in how the key
// was obtained.
enum class HandlerKind : std::uint16_t {
  None = 0,                // not encrypted
  Rc4 = 1,                 // /V 1 and 2: RC4 with the object key for strings and streams
  CryptFilters = 2,        // /V 4
  CryptFiltersAes256 = 3,  // /V 5
};

// The decryption state of one opened document; immutable once the open has built it.
struct SyntaxSecurityHandler {
  HandlerKind kind = HandlerKind::None;
  CryptMethod stream_method = CryptMethod::None;  // kinds 2 and 3 only
  CryptMethod string_method = CryptMethod::None;  // kinds 2 and 3 only
  // 5 to 16 bytes from the MD5 derivation (padded with zeros to 16 for kind 2), or the 32
  // bytes of revisions 5 and 6.
  std::vector<std::uint8_t> file_key;

  // Decrypts the bytes of a string or of stream data belonging to object (number,
  // generation). Kind None and method None give a copy. Nothing when AES data are shorter
  // than one block or the key does not suit the cipher; the caller decides what that means
  // for the string or stream.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> decrypt(std::uint32_t number, std::uint32_t generation,
                                                                 std::span<const std::uint8_t> data,
                                                                 CryptTarget target) const;
};

// ---- Key derivation and password checks ----

// The MD5 file key of revisions 2 to 4 from the password (only its first 32 bytes count).
// The whole /O string enters the digest as stored. `key_length` is in bytes; an MD5 digest
// has 16, so a longer length gives 16 bytes: the setup refuses such dictionaries first.
[[nodiscard]] std::vector<std::uint8_t> compute_file_key(std::span<const std::uint8_t> password, bool encrypt_metadata,
                                                         std::uint8_t revision, std::uint16_t key_length,
                                                         std::span<const std::uint8_t> o, std::int32_t p,
                                                         std::span<const std::uint8_t> file_id);

// Whether `file_key` reproduces /U: revision 2 compares all of /U (which must be 32 bytes),
// revisions 3 and 4 its first 16 bytes. Any other revision: InvalidEncryption. Only ever the
// user password: a document of these revisions does not open with its owner password.
[[nodiscard]] std::expected<void, DecryptionError> check_user_password(std::uint8_t revision,
                                                                       std::span<const std::uint8_t> file_key,
                                                                       std::span<const std::uint8_t> file_id,
                                                                       std::span<const std::uint8_t> u);

// The hash of revision 5 (one SHA-256) or of revision 6 and later (the iterated SHA-2 and
// AES-128 hash) over the password (cut to 127 bytes), the 8-byte salt and, when given, the
// 48-byte user key (the first 48 bytes of /U).
[[nodiscard]] std::array<std::uint8_t, 32> compute_password_hash(
    std::span<const std::uint8_t> password, std::span<const std::uint8_t, 8> salt,
    std::optional<std::span<const std::uint8_t, 48>> user_key, std::uint8_t revision);

// Per-object decryption under the MD5 object key of (number, generation). RC4 keeps the
// length; AES-128 needs a 16-byte object key and at least the 16-byte initialisation vector,
// decrypts the whole blocks after it and drops valid padding.
[[nodiscard]] std::vector<std::uint8_t> decrypt_rc4_object(std::span<const std::uint8_t> file_key,
                                                           std::span<const std::uint8_t> data, std::uint32_t number,
                                                           std::uint32_t generation);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decrypt_aesv2_object(std::span<const std::uint8_t> file_key,
                                                                            std::span<const std::uint8_t> data,
                                                                            std::uint32_t number,
                                                                            std::uint32_t generation);

// ---- Security setup ----

// One /CF entry whose /CFM names a method this handler knows. Entries with another /CFM, or
// whose value is not a dictionary, are not listed: a name that points at one means None.
struct CryptFilterEntry {
  std::string name;  // the bytes of the key, escapes decoded
  CryptMethod method = CryptMethod::None;
};

// The method a /CFM name selects: "None" and "Identity" None, "V2", "AESV2", "AESV3";
// nothing for any other name.
[[nodiscard]] std::optional<CryptMethod> crypt_method_from_cfm(std::string_view cfm) noexcept;

// The entries of an encryption dictionary the setup reads, each already resolved when given
// by reference. An entry that is missing or cannot be read as its type is empty here.
struct EncryptionEntries {
  std::optional<std::string> filter;  // /Filter name
  std::optional<std::uint8_t> v;
  std::optional<std::uint16_t> length;  // /Length in bits
  bool encrypt_metadata = true;
  std::optional<std::uint8_t> r;
  std::optional<std::vector<std::uint8_t>> o, u, oe, ue;
  std::optional<std::int32_t> p;
  std::vector<CryptFilterEntry> crypt_filters;  // /CF in dictionary order; a later name wins
  std::optional<std::string> stm_f, str_f;      // /StmF and /StrF names
};

// The methods for stream data and for strings chosen by /StmF and /StrF; both must be present,
// else InvalidEncryption. A name that /CF does not hold ("Identity", say) means None.
struct CryptMethods {
  CryptMethod stream = CryptMethod::None;
  CryptMethod string = CryptMethod::None;
};
[[nodiscard]] std::expected<CryptMethods, DecryptionError> read_crypt_filters(const EncryptionEntries& entries);

// The 32-byte file key of revisions 5 and later: the password (cut to 127 bytes) is tried as
// the owner password first, then as the user password, and the matching /OE or /UE (exactly
// 32 bytes) is decrypted with the intermediate key. /O and /U need at least 48 bytes.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecryptionError> retrieve_file_key_aes256(
    const EncryptionEntries& entries, std::uint8_t revision, std::span<const std::uint8_t> password,
    std::span<const std::uint8_t> o, std::span<const std::uint8_t> u);

// Builds the handler of an encrypted document from its encryption dictionary, the first
// string of the trailer's /ID (empty when there is none) and the one password of this open
// (empty when none was given), used as bytes without conversion.
[[nodiscard]] std::expected<SyntaxSecurityHandler, DecryptionError> setup_security_handler(
    const EncryptionEntries& entries, std::span<const std::uint8_t> file_id, std::span<const std::uint8_t> password);

}  // namespace quirelet::pdf_syntax
