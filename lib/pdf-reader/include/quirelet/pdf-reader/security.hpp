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

// Passes when `password` (UTF-8, possibly empty) is the owner or the user password. Fails
// with NotEncrypted when the trailer's Encrypt reference leads nowhere, with the errors of
// TolerantEncryptParams::read, or with Decryption (IncorrectPassword and the key errors).
[[nodiscard]] std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password);

// The file key for `password`: 5 to 16 bytes up to revision 4, 32 bytes from revision 5.
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                                             const TolerantDocument& document,
                                                                             ByteView password);

// Password preparation: PDFDocEncoding bytes for revisions 2 to 4 (characters without a
// byte are dropped), SASLprep cut to 127 bytes for revisions 5 and 6.
[[nodiscard]] Bytes pdfdoc_password(ByteView password);
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> saslprep_password(ByteView password);

// The MD5 file key of revisions 2 to 4 for an already prepared password.
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> legacy_file_key(const TolerantEncryptParams& params,
                                                                            const TolerantDocument& document,
                                                                            ByteView password);
// Whether the prepared password reproduces U (revisions 2 to 4).
[[nodiscard]] std::expected<void, TolerantDecryptionError> check_user_value(const TolerantEncryptParams& params,
                                                                            const TolerantDocument& document,
                                                                            ByteView password);
// The user password that O yields for a prepared owner password (revisions 2 to 4); none when
// the key would be longer than 16 bytes.
[[nodiscard]] std::optional<Bytes> user_password_from_owner(const TolerantEncryptParams& params, ByteView password);

// The SHA-256 password hash of revision 5, or the iterated hash of revision 6; `salt` has 8
// bytes and `user_value` is the 48-byte U when hashing for the owner.
[[nodiscard]] std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt,
                                                          std::optional<ByteView> user_value);
// Perms decrypted under the file key must carry "adb", P's low three bytes and the metadata
// flag; IncorrectPassword otherwise.
[[nodiscard]] std::expected<void, TolerantDecryptionError> check_perms(const TolerantEncryptParams& params,
                                                                       ByteView file_key);

using Rc4State = std::array<std::uint8_t, 256>;
// `key` has 1 to 256 bytes.
[[nodiscard]] Rc4State rc4_schedule(ByteView key) noexcept;
[[nodiscard]] std::array<std::uint8_t, 16> rc4_apply_block(const Rc4State& state,
                                                           std::span<const std::uint8_t, 16> block) noexcept;
// RC4 over any number of bytes: encryption and decryption alike.
[[nodiscard]] Bytes rc4(ByteView key, ByteView data);

}  // namespace quirelet::pdf_reader
