#pragma once
// Key derivations of the standard security handler that work on bytes alone: password
// preparation, the MD5 file and owner keys of revisions 2 to 4, the /U value, and the SHA-2
// password hash of revisions 5 and 6. Shared by password checks and by new encryption.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quirelet/crypt/primitives.hpp"
#include "quirelet/crypt/security_handler.hpp"

namespace quirelet::crypt {

// The 32-byte padding that completes a password to 32 bytes before hashing.
inline constexpr std::array<std::uint8_t, 32> kPasswordPad = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The first min(32, size) bytes of `password` followed by as much of the pad as makes 32.
[[nodiscard]] std::array<std::uint8_t, 32> padded_password(ByteView password) noexcept;
// The inverse for a password recovered from /O: a candidate shorter than 32 bytes is whole;
// otherwise the tail that equals the start of the pad is cut off.
[[nodiscard]] Bytes strip_password_padding(ByteView candidate);

// The password (UTF-8) as PDFDocEncoding bytes: each character becomes the byte that stands
// for it, a character no byte stands for (tab, line feed, most of Unicode) is left out; cut to
// 32 bytes. A password that is not UTF-8 is used as its own bytes, cut to 32.
// Not Latin-1 (code point <= 255 as that byte, the rest dropped): writers of RC4 and AES-128
// files hash PDFDocEncoding bytes, so a password with a euro sign, a dash or a typographic quote
// hashed as Latin-1 would not open the file it protects, nor protect one others can open.
[[nodiscard]] Bytes pdf_doc_password(ByteView password);
// SASLprep of the password as UTF-8 bytes, cut to 127 bytes. A text SASLprep refuses, and bytes
// that are not UTF-8, are used as they are (cut to 127 bytes too): that is how other writers
// that skip the preparation hash such a password, so their files open with it.
[[nodiscard]] Bytes saslprep_password(ByteView password);
// Why SASLprep refuses the password (StringPrep with the prohibited character, or 0 for mixed
// directions); none when it prepares it, or when the bytes are not UTF-8 at all.
[[nodiscard]] std::optional<CryptError> saslprep_refusal(ByteView password);

// The file key length in bytes for revisions 3 and 4: the bit length clamped to 40..128, / 8.
// Revision 2 always uses 5 bytes.
[[nodiscard]] std::size_t md5_key_length(std::int64_t revision, std::int64_t length_bits) noexcept;

// The RC4 key that encrypts /O, from the owner password (or the user password when the owner
// password is empty).
[[nodiscard]] Bytes compute_owner_key(std::int64_t revision, std::int64_t length_bits, ByteView password);
// The same key as writers of keys shorter than 128 bits at revisions 3 and 4 also make it: each
// of the 50 extra passes hashes only the key's length of the previous digest, as the file key's
// passes do. Equal to compute_owner_key for 128-bit keys and at revision 2.
[[nodiscard]] Bytes compute_owner_key_short_passes(std::int64_t revision, std::int64_t length_bits, ByteView password);

// The inputs of the MD5 file key besides the password.
struct FileKeyInput {
  std::int64_t revision = 0;
  std::int64_t length_bits = 40;
  ByteView o;  // only its first 32 bytes enter the digest
  std::int32_t p = -1;
  bool encrypt_metadata = true;
  ByteView file_id;
};
[[nodiscard]] Bytes compute_file_key(const FileKeyInput& input, ByteView password);

// The 32-byte /U value of revisions 2 to 4 for a file key.
[[nodiscard]] std::array<std::uint8_t, 32> compute_user_value(std::int64_t revision, ByteView file_id,
                                                              ByteView file_key);

// RC4 under `key` with every key byte XORed with `mask`: the building block of the 20-pass
// /O and /U encryption of revisions 3 and 4.
[[nodiscard]] Bytes rc4_with_mask(ByteView key, std::uint8_t mask, ByteView data);

// The password hash of revisions 5 (one SHA-256) and 6 (the iterated AES/SHA-2 hash); the
// salt is 8 bytes and `udata` is empty or the 48 bytes of /U. Returns 32 bytes.
[[nodiscard]] std::array<std::uint8_t, 32> revision6_hash(std::int64_t revision, ByteView password, ByteView salt,
                                                          ByteView udata);

// The first `count` (at most 32) bytes of SHA-256 over the seed, the label and four zero bytes.
[[nodiscard]] Bytes derive_bytes(ByteView seed, std::string_view label, std::size_t count);

}  // namespace quirelet::crypt
