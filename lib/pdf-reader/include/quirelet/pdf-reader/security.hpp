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

// Passes when `password` (UTF-8, possibly empty) is the owner or the user password, prepared
// and checked as every other layer does it (the crypt library's shared check). Fails
// with NotEncrypted when the trailer's Encrypt reference leads nowhere, with the errors of
// TolerantEncryptParams::read, or with Decryption (IncorrectPassword and the key errors).
[[nodiscard]] std::expected<void, TolerantError> check_password(const TolerantDocument& document, ByteView password);

// The file key for `password`: 5 to 16 bytes up to revision 4, 32 bytes from revision 5.
[[nodiscard]] std::expected<Bytes, TolerantDecryptionError> compute_file_key(const TolerantEncryptParams& params,
                                                                             const TolerantDocument& document,
                                                                             ByteView password);

// Whether the document's encryption dictionary encrypts only embedded files, by the crypt
// library's shared rule: such a document opens without its password, its embedded files locked.
[[nodiscard]] bool encrypts_only_embedded_files(const TolerantDocument& document);

// RC4 over any number of bytes: encryption and decryption alike.
[[nodiscard]] Bytes rc4(ByteView key, ByteView data);

}  // namespace quirelet::pdf_reader
