#pragma once
// The standard security handler, revisions 2 to 6: password checks and the file key. The
// reader only reads encrypted files, so nothing here writes an encryption dictionary.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/document.hpp"

namespace quirelet::pdf_reader {

// Passes when `password` (UTF-8, possibly empty) is the owner or the user password. Fails with
// NotEncrypted when the trailer's Encrypt reference leads nowhere, with the errors of
// TolerantEncryptParams::read, or with Decryption (IncorrectPassword, StringPrep and the key
// errors; up to revision 4 the user check's error).
[[nodiscard]] std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password);

// The file key for `password`: 5 to 16 bytes up to revision 4, 32 bytes from revision 5. Up to
// revision 4 the key of a password that passes neither check is still derived, from the password
// itself, without an error.
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                                             const TolerantDocument& document,
                                                                             ByteView password);

// The MD5 file key of revisions 2 to 4 for an already prepared password.
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> legacy_file_key(const TolerantEncryptParams& params,
                                                                            const TolerantDocument& document,
                                                                            ByteView password);
// Whether a prepared password reproduces the user value U (revisions 2 to 4).
[[nodiscard]] std::expected<void, TolerantDecryptionError> check_user_value(const TolerantEncryptParams& params,
                                                                            const TolerantDocument& document,
                                                                            ByteView password);
// The password hash of revisions 5 (one SHA-256) and 6 (the iterated hash) over at most 127
// bytes of password, an 8-byte salt and, when given, the 48-byte user value.
[[nodiscard]] std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt,
                                                          std::optional<ByteView> user_value);
// Whether Perms decrypts under the file key to the "adb" marker, P and the metadata flag.
[[nodiscard]] std::expected<void, TolerantDecryptionError> check_perms(const TolerantEncryptParams& params,
                                                                       ByteView file_key);

// RC4's state after the key schedule; the key has 1 to 256 bytes.
using Rc4State = std::array<std::uint8_t, 256>;  // the same type as the crypt library's
[[nodiscard]] Rc4State rc4_schedule(ByteView key);
// Sixteen bytes XORed with the keystream of a freshly scheduled state.
[[nodiscard]] std::array<std::uint8_t, 16> rc4_apply_block(const Rc4State& state, ByteView block);

// Whether the document's encryption dictionary encrypts only embedded files, by the crypt
// library's shared rule: such a document opens without its password, its embedded files locked.
[[nodiscard]] bool encrypts_only_embedded_files(const TolerantDocument& document);

// RC4 over any number of bytes (schedule, then the keystream): encryption and decryption alike.
[[nodiscard]] Bytes rc4(ByteView key, ByteView data);

}  // namespace quirelet::pdf_reader
