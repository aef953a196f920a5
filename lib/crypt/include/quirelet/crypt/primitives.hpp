#pragma once
// The cryptographic building blocks of the standard security handler. Digests and AES come
// from OpenSSL; RC4 and SipHash-1-3 are small enough to keep here. None of them fails: the
// inputs are plain bytes and the key sizes are fixed by the callers' rules below.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::crypt {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

[[nodiscard]] std::array<std::uint8_t, 16> md5(ByteView data);
[[nodiscard]] std::array<std::uint8_t, 32> sha256(ByteView data);
[[nodiscard]] std::array<std::uint8_t, 48> sha384(ByteView data);
[[nodiscard]] std::array<std::uint8_t, 64> sha512(ByteView data);

// RC4: the key schedule over the whole key, then the keystream XORed onto the data. The same
// call encrypts and decrypts. An empty key leaves the data unchanged.
[[nodiscard]] Bytes rc4(ByteView key, ByteView data);
// Its two steps, for callers that take them apart: the state after the key schedule (the
// identity permutation for an empty key), and the keystream of a scheduled state XORed onto
// `data` (the state is taken by value: each call starts at the keystream's first byte).
using Rc4State = std::array<std::uint8_t, 256>;
[[nodiscard]] Rc4State rc4_key_schedule(ByteView key);
void rc4_xor_keystream(Rc4State state, std::span<std::uint8_t> data);

// Whether a CBC call adds (encrypting) or strips (decrypting) PKCS #7 padding.
enum class Padding : std::uint8_t { None, Pkcs7 };

// AES in CBC mode. A key of 32 bytes or more selects AES-256 with its first 32 bytes; a
// shorter key selects AES-128 with the key cut to, or completed with zero bytes to, 16 bytes.
// `iv` is cut to or completed with zeros to 16 bytes.
//
// Encrypting with Pkcs7 appends 16 - (size mod 16) bytes of that value; with None a partial
// last block is completed with zero bytes.
[[nodiscard]] Bytes aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plain, Padding padding);
// Decrypts whole blocks only (a trailing partial block is left out). Pkcs7 removal is tolerant:
// padding that does not check out is kept, never an error.
[[nodiscard]] Bytes aes_cbc_decrypt(ByteView key, ByteView iv, ByteView cipher, Padding padding);

// Fills `out` with cryptographically secure random bytes from OpenSSL's generator (one per
// thread, so callers on any thread may draw at once). False when the generator could not be
// seeded; the bytes are then not to be used.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out) noexcept;

// SipHash-1-3 (one compression round per block, three finalisation rounds) with the 128-bit
// key given as its two little-endian 64-bit halves.
[[nodiscard]] std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, ByteView data) noexcept;

}  // namespace quirelet::crypt
