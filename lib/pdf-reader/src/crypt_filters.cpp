// The four crypt filter kinds and the choice between them for strings and streams.
#include <algorithm>
#include <array>

#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;
using Result = std::expected<CryptBytes, TolerantDecryptionError>;

// AES block size in bytes. It is also the length of the initialisation vector at the front of
// encrypted data and the largest valid padding count.
constexpr std::size_t kBlock = 16;
constexpr std::array<std::uint8_t, 4> kAesSalt = {0x73, 0x41, 0x6C, 0x54};  // "sAlT"

// The per-object key: MD5 over the file key, three bytes of the number, two of the
// generation (least significant first) and, for AES, the salt; at most 16 bytes of it.
CryptBytes object_key(CryptByteView file_key, std::uint32_t number, std::uint16_t generation, bool aes) {
  CryptBytes input(file_key.begin(), file_key.end());
  // Only the low 24 bits of the number go in, so two numbers that differ by a multiple of 2^24
  // share a key when their generations match.
  input.insert(input.end(), {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(generation),
                             static_cast<std::uint8_t>(generation >> 8)});
  // The salt makes the AES key of an object differ from the RC4 key derived from the same file
  // key.
  if (aes) input.insert(input.end(), kAesSalt.begin(), kAesSalt.end());
  const auto digest = crypt::md5(input);
  // A 5-byte file key gives a 10-byte object key. From 11 bytes upwards the MD5 digest length caps
  // the result at 16.
  const std::size_t n = std::min<std::size_t>(file_key.size() + 5, digest.size());
  return CryptBytes(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(n));
}

// Takes the first block of the data as the initialisation vector and the rest as ciphertext, the
// layout aes_encrypt writes.
Result aes_decrypt(std::size_t key_size, CryptByteView key, CryptByteView data) {
  // An AES-128 object key derived from a file key shorter than 11 bytes has fewer than 16 bytes
  // and is refused here.
  if (key.size() != key_size) return std::unexpected(Kind::InvalidKeyLength);
  if (data.size() % kBlock != 0) return std::unexpected(Kind::InvalidCipherTextLength);
  // A lone initialisation vector carries nothing.
  if (data.size() <= kBlock) return CryptBytes{};
  // Padding is left in place so that the checks below can report a bad one as Kind::Padding. At
  // least one ciphertext block is present by now, so there is a last byte to read.
  CryptBytes plain = crypt::aes_cbc_decrypt(key, data.first(kBlock), data.subspan(kBlock), crypt::Padding::None);
  const std::uint8_t pad = plain.back();
  // The range test has to come first, because a larger count could step back past the start of the
  // buffer. A last byte of 3 requires the final three bytes to be 3, and a single block then
  // leaves 13 bytes.
  if (pad < 1 || pad > kBlock ||
      !std::all_of(plain.end() - pad, plain.end(), [pad](std::uint8_t b) { return b == pad; })) {
    return std::unexpected(Kind::Padding);
  }
  plain.resize(plain.size() - pad);
  return plain;
}

// Returns a fresh random initialisation vector followed by the padded ciphertext. PKCS#7 adds 1 to
// 16 bytes, so 16 bytes of data become 48 in total, and empty data becomes 32, which aes_decrypt
// turns back into nothing.
Result aes_encrypt(std::size_t key_size, CryptByteView key, CryptByteView data) {
  if (key.size() != key_size) return std::unexpected(Kind::InvalidKeyLength);
  std::array<std::uint8_t, kBlock> iv{};
  // Without randomness there is no safe initialisation vector, so nothing is encrypted.
  if (!crypt::fill_random(iv)) return std::unexpected(Kind::NotDecryptable);
  CryptBytes out(iv.begin(), iv.end());
  const CryptBytes cipher = crypt::aes_cbc_encrypt(key, iv, data, crypt::Padding::Pkcs7);
  out.insert(out.end(), cipher.begin(), cipher.end());
  return out;
}

// The document's own filters win, even over the name Identity. A name found nowhere falls back to
// RC4 instead of raising an error.
std::shared_ptr<const CryptFilter> filter_named(const TolerantCryptContext& context, const CryptBytes& name) {
  if (const auto found = context.crypt_filters.find(name); found != context.crypt_filters.end()) return found->second;
  // Identity is predefined: data under it are not encrypted even when /CF does not list it.
  constexpr std::string_view kIdentity = "Identity";
  if (std::ranges::equal(name, kIdentity)) return std::make_shared<const IdentityCryptFilter>();
  return std::make_shared<const Rc4CryptFilter>();
}

}  // namespace

// The key is returned only to satisfy the common interface, since encrypt and decrypt below ignore
// it.
Result IdentityCryptFilter::compute_key(CryptByteView file_key, std::uint32_t, std::uint16_t) const {
  return CryptBytes(file_key.begin(), file_key.end());
}
Result IdentityCryptFilter::encrypt(CryptByteView, CryptByteView data) const {
  return CryptBytes(data.begin(), data.end());
}
Result IdentityCryptFilter::decrypt(CryptByteView, CryptByteView data) const {
  return CryptBytes(data.begin(), data.end());
}

Result Rc4CryptFilter::compute_key(CryptByteView file_key, std::uint32_t number, std::uint16_t generation) const {
  return object_key(file_key, number, generation, false);
}
Result Rc4CryptFilter::encrypt(CryptByteView key, CryptByteView data) const {
  return rc4(key, data);
}
// Data of any length is accepted and nothing is verified, so a wrong key yields garbage rather
// than an error.
Result Rc4CryptFilter::decrypt(CryptByteView key, CryptByteView data) const {
  return rc4(key, data);
}

Result Aes128CryptFilter::compute_key(CryptByteView file_key, std::uint32_t number, std::uint16_t generation) const {
  return object_key(file_key, number, generation, true);
}
Result Aes128CryptFilter::encrypt(CryptByteView key, CryptByteView data) const {
  return aes_encrypt(16, key, data);
}
Result Aes128CryptFilter::decrypt(CryptByteView key, CryptByteView data) const {
  return aes_decrypt(16, key, data);
}

// The file key serves directly for every object, whatever its number and generation. The random
// initialisation vector is what makes equal data encrypt differently.
Result Aes256CryptFilter::compute_key(CryptByteView file_key, std::uint32_t, std::uint16_t) const {
  return CryptBytes(file_key.begin(), file_key.end());
}
Result Aes256CryptFilter::encrypt(CryptByteView key, CryptByteView data) const {
  return aes_encrypt(32, key, data);
}
Result Aes256CryptFilter::decrypt(CryptByteView key, CryptByteView data) const {
  return aes_decrypt(32, key, data);
}

std::shared_ptr<const CryptFilter> stream_crypt_filter(const TolerantCryptContext& context) {
  return filter_named(context, context.stream_filter_name);
}
std::shared_ptr<const CryptFilter> string_crypt_filter(const TolerantCryptContext& context) {
  return filter_named(context, context.string_filter_name);
}
// Without a name of their own, embedded files follow the stream filter. An explicit Identity is
// not empty, so it still leaves them unencrypted when streams are encrypted.
std::shared_ptr<const CryptFilter> embedded_file_crypt_filter(const TolerantCryptContext& context) {
  if (context.embedded_file_filter_name.empty()) return stream_crypt_filter(context);
  return filter_named(context, context.embedded_file_filter_name);
}

}  // namespace quirelet::pdf_reader
