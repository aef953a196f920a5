#pragma once
// Encryption of the object layer: the standard security handler (from quirelet_crypt) applied
// to objects and documents. A document stores the handler of the file it was loaded from
// (`security`) and, after setup_encryption or remove_encryption, the one for its next save.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/cos/object.hpp"
#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/new_encryption.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::cos {

inline constexpr std::string_view kMissingEncryptionNote =
    "the trailer names an /Encrypt dictionary that does not exist; reading the file as unencrypted";

using crypt::authenticate_password;
using crypt::crypt_data;
using crypt::crypt_method_for;
using crypt::CryptDirection;
using crypt::CryptError;
using crypt::CryptErrorKind;
using crypt::CryptFilterEntry;
using crypt::CryptMethod;
using crypt::CryptSelector;
using crypt::derive_bytes;
using crypt::EncryptionAlgorithm;
using crypt::EncryptionDict;
using crypt::EncryptionSettings;
using crypt::new_encryption;
using crypt::object_key;
using crypt::SecurityHandlerRef;
using crypt::StandardSecurityHandler;

class CosDocument;

// Returns `object` with every string and stream body transformed for the object `number`,
// `generation`. The input is not changed; exempt stream data (/Type /XRef, and /Type /Metadata
// while metadata stays unencrypted) is shared with the input rather than copied.
[[nodiscard]] CosObject crypt_object(const CosObject& object, const StandardSecurityHandler& handler,
                                     std::uint32_t number, std::uint16_t generation, CryptDirection direction);

// Reads the trailer's /Encrypt `value` of a document being loaded, checks `password` (UTF-8
// bytes; absent means none given) and installs the handler with fresh, empty caches. An
// /Encrypt that leads to no dictionary is dropped from the trailer with the repair note
// kMissingEncryptionNote and the document reads as unencrypted. Fails with PasswordRequired, WrongPassword or
// UnsupportedSecurity.
[[nodiscard]] std::expected<void, CosError> load_security_handler(
    CosDocument& document, const CosObject& value, std::optional<std::span<const std::uint8_t>> password);

// The bytes of `key`'s value in `dict` when it is a String (a Reference is followed); empty
// bytes for any other value or a missing key.
[[nodiscard]] Bytes read_string_entry(const CosDocument& document, const CosDictionary& dict, std::string_view key);

// Reads an encryption dictionary into plain values; references are followed where the file
// format allows them.
[[nodiscard]] EncryptionDict read_encryption_dict(const CosDocument& document, const CosDictionary& dict);

// The dictionary object that stores `dict` in a file, entries in their written order.
[[nodiscard]] CosDictionary encryption_dictionary_object(const EncryptionDict& dict);

// Protects the next save of `document` with new passwords: makes a file identifier when the
// trailer has no usable /ID, adds the new encryption dictionary as an object, deletes the old
// one and installs the new handler for saving. The handler that decrypts the loaded file stays.
[[nodiscard]] std::expected<void, CosError> setup_encryption(CosDocument& document, const EncryptionSettings& settings);

}  // namespace quirelet::cos
