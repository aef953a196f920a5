// What in a PKCS #12 file depends on the password: its BMPString form, the RFC 7292 key
// derivation, the MAC, and decryption under PBES2 or the older PKCS #12 schemes.
#include "primitives.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {
namespace {

using detail::CbcCipher;

constexpr std::string_view kPbes2 = "1.2.840.113549.1.5.13";
constexpr std::string_view kPbkdf2 = "1.2.840.113549.1.5.12";

std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(pkcs12_error(text));
}
// Rewraps an error so that a function can return it under a Result of another value type.
std::unexpected<SignError> pass(const SignError& error) {
  return std::unexpected(error);
}

ByteView as_bytes(std::string_view text) {
  return base::byte_view(text);
}

// Only the low 32 bits of a count take effect; counts beyond the limit are refused.
Result<std::uint32_t> iteration_count(const DerElement& element, std::uint32_t max_iterations) {
  auto count = element.small_uint();
  if (!count) return pass(count.error());
  const auto low = static_cast<std::uint32_t>(*count);
  if (low > max_iterations) {
    return std::unexpected(SignError::unsupported("PKCS #12 iteration count " + std::to_string(low)));
  }
  return low;
}

// CBC decryption and removal of PKCS #7 padding; every failure looks like a wrong password.
Result<SecretBytes> cbc_decrypt(CbcCipher cipher, unsigned rc2_bits, ByteView key, ByteView iv, ByteView data) {
  const std::size_t block = detail::cbc_block_size(cipher);
  // PKCS #7 padding adds at least one byte, so valid ciphertext is never empty and fills whole
  // blocks.
  if (data.empty() || data.size() % block != 0) return std::unexpected(SignError::wrong_password());
  auto plain = detail::cbc_raw(cipher, rc2_bits, key, iv, data, false);
  if (!plain || plain->empty()) return std::unexpected(SignError::wrong_password());
  const std::uint8_t pad = plain->back();
  // The range test must come before the loop and the resize, which both subtract pad from the
  // size. With 8-byte blocks, a plaintext ending 03 03 03 loses three bytes, while a final 00 or
  // 09 is refused. A last block made up of padding alone is valid and is removed whole.
  if (pad == 0 || pad > block) return std::unexpected(SignError::wrong_password());
  for (std::size_t i = plain->size() - pad; i < plain->size(); ++i) {
    if ((*plain)[i] != pad) return std::unexpected(SignError::wrong_password());
  }
  plain->resize(plain->size() - pad);
  return std::move(*plain);
}

// One row ties a scheme's OID to what decrypt_legacy needs. key_length is the number of bytes
// asked of the key derivation, and rc2_bits is the effective RC2 key size, 0 for Triple DES.
struct LegacyScheme {
  std::string_view oid;
  CbcCipher cipher;
  std::size_t key_length;
  unsigned rc2_bits;
};
constexpr LegacyScheme kLegacySchemes[] = {
    {"1.2.840.113549.1.12.1.3", CbcCipher::DesEde3, 24, 0},
    {"1.2.840.113549.1.12.1.4", CbcCipher::DesEde3, 16, 0},
    {"1.2.840.113549.1.12.1.5", CbcCipher::Rc2, 16, 128},
    {"1.2.840.113549.1.12.1.6", CbcCipher::Rc2, 5, 40},
};

// The parameters hold just a salt and an iteration count, in that order. Key and IV are both
// derived from the password, with ids 1 and 2, so no IV is read from the file.
Result<SecretBytes> decrypt_legacy(const LegacyScheme& scheme, const DerElement& parameters, std::string_view password,
                                   ByteView data, std::uint32_t max_iterations) {
  auto fields = parameters.children();
  if (!fields) return pass(fields.error());
  if (fields->empty()) return fail("salt");
  auto salt = fields->front().octet_string_bytes("salt");
  if (!salt) return pass(salt.error());
  if (fields->size() < 2) return fail("iterations");
  auto count = iteration_count((*fields)[1], max_iterations);
  if (!count) return pass(count.error());
  const SecretBytes bmp = bmp_password(password);
  SecretBytes key = pkcs12_kdf(DigestAlgorithm::Sha1, bmp, salt->view(), 1, *count, scheme.key_length);
  if (scheme.cipher == CbcCipher::DesEde3 && key.size() == 16) key.insert(key.end(), key.begin(), key.begin() + 8);
  // Eight bytes is the block size of both Triple DES and RC2; a scheme with a larger block would
  // need a longer IV here.
  const SecretBytes iv = pkcs12_kdf(DigestAlgorithm::Sha1, bmp, salt->view(), 2, *count, 8);
  return cbc_decrypt(scheme.cipher, scheme.rc2_bits, key, iv, data);
}

// The PRF of PBKDF2-params: HMAC-SHA-1 unless a readable prf AlgorithmIdentifier names another.
Result<DigestAlgorithm> pbkdf2_prf(const std::vector<DerElement>& fields) {
  // Fields 0 and 1 are the salt and the count. An optional key length may come before the PRF, so
  // fields that are not a SEQUENCE (0x30) are stepped over instead of relying on a fixed position.
  for (std::size_t i = 2; i < fields.size(); ++i) {
    if (fields[i].tag != 0x30) continue;
    auto parts = fields[i].children();
    if (!parts || parts->empty()) return DigestAlgorithm::Sha1;
    auto oid = parts->front().oid_text();
    if (!oid) return DigestAlgorithm::Sha1;
    if (*oid == "1.2.840.113549.2.7") return DigestAlgorithm::Sha1;
    if (*oid == "1.2.840.113549.2.9") return DigestAlgorithm::Sha256;
    if (*oid == "1.2.840.113549.2.10") return DigestAlgorithm::Sha384;
    if (*oid == "1.2.840.113549.2.11") return DigestAlgorithm::Sha512;
    // A PRF that is named but not known is refused: falling back to SHA-1 would derive a wrong key
    // and make a correct password look wrong.
    return std::unexpected(SignError::unsupported("PBKDF2 PRF " + *oid));
  }
  return DigestAlgorithm::Sha1;
}

// The parameters are a pair: the key derivation with its salt and count, then the cipher with its
// IV. Both halves are read and checked before the key is derived, so an unsupported cipher is
// reported without the cost of the iterations.
Result<SecretBytes> decrypt_pbes2(const DerElement& parameters, std::string_view password, ByteView data,
                                  std::uint32_t max_iterations) {
  auto params = parameters.children();
  if (!params) return pass(params.error());
  if (params->size() != 2) return fail("PBES2 parameters");
  auto kdf = (*params)[0].children();
  if (!kdf) return pass(kdf.error());
  if (kdf->empty()) return std::unexpected(SignError::unsupported("PBES2 key derivation other than PBKDF2"));
  auto kdf_oid = kdf->front().oid_text();
  if (!kdf_oid) return pass(kdf_oid.error());
  if (*kdf_oid != kPbkdf2) return std::unexpected(SignError::unsupported("PBES2 key derivation other than PBKDF2"));
  if (kdf->size() < 2) return fail("PBKDF2 parameters");
  auto fields = (*kdf)[1].children();
  if (!fields) return pass(fields.error());
  if (fields->empty()) return fail("salt");
  auto salt = fields->front().octet_string_bytes("salt");
  if (!salt) return pass(salt.error());
  if (fields->size() < 2) return fail("iterations");
  auto count = iteration_count((*fields)[1], max_iterations);
  if (!count) return pass(count.error());
  auto prf = pbkdf2_prf(*fields);
  if (!prf) return pass(prf.error());
  auto scheme = (*params)[1].children();
  if (!scheme) return pass(scheme.error());
  if (scheme->empty()) return std::unexpected(SignError::unsupported("PBES2 cipher ?"));
  auto cipher_oid = scheme->front().oid_text();
  if (!cipher_oid) return pass(cipher_oid.error());
  // The key length comes from this table; a key length stated in the PBKDF2 parameters is not
  // consulted.
  struct CipherRow {
    std::string_view oid;
    CbcCipher cipher;
    std::size_t key_length;
  };
  static constexpr CipherRow kCiphers[] = {
      {"2.16.840.1.101.3.4.1.2", CbcCipher::Aes128, 16},
      {"2.16.840.1.101.3.4.1.22", CbcCipher::Aes192, 24},
      {"2.16.840.1.101.3.4.1.42", CbcCipher::Aes256, 32},
      {"1.2.840.113549.3.7", CbcCipher::DesEde3, 24},
  };
  const CipherRow* row = nullptr;
  for (const CipherRow& r : kCiphers) {
    if (r.oid == *cipher_oid) row = &r;
  }
  if (row == nullptr) return std::unexpected(SignError::unsupported("PBES2 cipher " + *cipher_oid));
  if (scheme->size() < 2) return fail("IV");
  auto iv = (*scheme)[1].octet_string_bytes("IV");
  if (!iv) return pass(iv.error());
  // PBKDF2 gets the password bytes as passed in, without the two-byte form and terminator that
  // bmp_password makes for the older schemes.
  auto key = detail::pbkdf2(*prf, as_bytes(password), salt->view(), *count, row->key_length);
  if (!key) return std::unexpected(SignError::wrong_password());
  return cbc_decrypt(row->cipher, 0, *key, iv->view(), data);
}

}  // namespace

// Writes big-endian 16-bit units followed by a zero unit, which is part of the key derivation
// input: "A" becomes 00 41 00 00, and an empty password still gives 00 00.
SecretBytes bmp_password(std::string_view password) {
  SecretBytes out;
  // Enough for valid UTF-8, where a code point never has more 16-bit units than it has bytes, so
  // the buffer does not reallocate while it fills.
  out.reserve(password.size() * 2 + 2);
  auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u));
  };
  base::for_each_code_point(password, [&](char32_t c) {
    if (c > 0xFFFF) {
      // Code points above 0xFFFF become a surrogate pair. For U+1F600, v is 0xF600; its upper bits
      // 0x3D give D83D and its low ten bits 0x200 give DE00.
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      unit(0xD800 | (v >> 10));
      unit(0xDC00 | (v & 0x3FF));
    } else {
      unit(static_cast<std::uint32_t>(c));
    }
  });
  unit(0);
  return out;
}

// Produces digest-sized pieces until length is reached, changing the salt and password block
// between pieces. The id separates the uses of one password and salt: callers pass 1 for a key, 2
// for an IV and 3 for a MAC key. A 24-byte key under SHA-1 takes two pieces, 40 bytes, cut to 24.
SecretBytes pkcs12_kdf(DigestAlgorithm digest, ByteView password_bmp, ByteView salt, std::uint8_t id,
                       std::uint32_t iterations, std::size_t length) {
  const std::size_t u = digest.output_len();
  // v is the digest's input block size. This choice holds for SHA-1 and the SHA-2 family; a digest
  // with another block size needs its own case.
  const std::size_t v = (digest == DigestAlgorithm::Sha384 || digest == DigestAlgorithm::Sha512) ? 128 : 64;
  // Repeats the source up to the next multiple of v: with v = 64, 8 bytes fill 64 and 70 bytes
  // fill 128. Empty input stays empty, which also avoids a remainder by zero.
  auto stretch = [v](ByteView source) {
    SecretBytes out;
    if (source.empty()) return out;
    const std::size_t size = v * ((source.size() + v - 1) / v);
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) out.push_back(source[i % source.size()]);
    return out;
  };
  const SecretBytes d(v, id);
  SecretBytes i_block = stretch(salt);
  const SecretBytes p = stretch(password_bmp);
  i_block.insert(i_block.end(), p.begin(), p.end());
  // A count of zero behaves as one. The first digest below already counts as a round, which is why
  // the loop starts at 1.
  const std::uint32_t rounds = iterations == 0 ? 1 : iterations;
  SecretBytes out;
  // The last piece overshoots length by less than u bytes, so this capacity is enough for the
  // whole loop.
  out.reserve(length + u);
  while (out.size() < length) {
    const ByteView first[] = {d, i_block};
    SecretBytes a;
    {
      const Bytes h = compute_digest(digest, std::span<const ByteView>(first));
      a.assign(h.begin(), h.end());
    }
    for (std::uint32_t r = 1; r < rounds; ++r) {
      Bytes h = compute_digest(digest, a);
      std::copy(h.begin(), h.end(), a.begin());
      std::fill(h.begin(), h.end(), 0);
    }
    out.insert(out.end(), a.begin(), a.end());
    // The block update only serves a further piece, so it is skipped once there is enough output.
    if (out.size() >= length) break;
    // Each v-byte block of I becomes (I_j + B + 1) mod 2^(8v), B being A repeated to v bytes.
    for (std::size_t block = 0; block < i_block.size(); block += v) {
      // Starting the carry at 1 supplies the "+ 1". Bytes are added from the last to the first, as
      // in a big-endian number: 0xFF + 0x01 + 1 = 0x101 stores 01 and carries 1. The carry left
      // after the first byte is dropped, which is the modulo. With SHA-1 (u = 20), byte 63 takes
      // a[3].
      unsigned carry = 1;
      for (std::size_t k = v; k-- > 0;) {
        const unsigned sum = i_block[block + k] + a[k % u] + carry;
        i_block[block + k] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
      }
    }
  }
  out.resize(length);
  return out;
}

Bytes compute_pkcs12_mac(DigestAlgorithm digest, ByteView key, ByteView data) {
  return detail::hmac(digest, key, data);
}

// Serves both encrypted content and shrouded key bags. The OID selects PBES2 or a row of the
// legacy table, and the element after it is handed over as that scheme's parameters.
Result<SecretBytes> decrypt_pkcs12_content(const DerElement& algorithm, std::string_view password, ByteView encrypted,
                                           std::uint32_t max_iterations) {
  auto parts = algorithm.children();
  if (!parts) return pass(parts.error());
  if (parts->empty()) return fail("algorithm");
  auto oid = parts->front().oid_text();
  if (!oid) return pass(oid.error());
  if (parts->size() < 2) return fail("algorithm parameters");
  if (*oid == kPbes2) return decrypt_pbes2((*parts)[1], password, encrypted, max_iterations);
  for (const LegacyScheme& scheme : kLegacySchemes) {
    if (scheme.oid == *oid) return decrypt_legacy(scheme, (*parts)[1], password, encrypted, max_iterations);
  }
  // Reported as unsupported, so that a caller does not take it for a wrong password.
  return std::unexpected(SignError::unsupported("PKCS #12 encryption " + *oid));
}

}  // namespace quirelet::sign
