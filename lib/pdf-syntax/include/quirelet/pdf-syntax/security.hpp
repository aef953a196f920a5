#pragma once
// The renderer's standard security handler: the file key from one password for revisions 2 to
// 6 (through the shared check of the crypt library), and the decryption of one object's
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

// ---- Per-object decryption ----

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
  bool on_embedded_file_open = false;  // /AuthEvent /EFOpen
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
  std::optional<std::string> eff;               // /EFF name
};

// The methods for stream data and for strings chosen by /StmF and /StrF; both must be present,
// else InvalidEncryption. A name that /CF does not hold ("Identity", say) means None.
struct CryptMethods {
  CryptMethod stream = CryptMethod::None;
  CryptMethod string = CryptMethod::None;
};
[[nodiscard]] std::expected<CryptMethods, DecryptionError> read_crypt_filters(const EncryptionEntries& entries);

// Builds the handler of an encrypted document from its encryption dictionary, the first
// string of the trailer's /ID (empty when there is none) and the one password of this open
// (UTF-8, empty when none was given). The password is prepared and checked by the crypt
// library's shared check: owner or user password, every revision, as in every other layer.
[[nodiscard]] std::expected<SyntaxSecurityHandler, DecryptionError> setup_security_handler(
    const EncryptionEntries& entries, std::span<const std::uint8_t> file_id, std::span<const std::uint8_t> password);

}  // namespace quirelet::pdf_syntax
