// The AES primitives and per-object decryption, against
// published test vectors and values computed independently of this code.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/pdf-syntax/aes.hpp"
#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::from_hex;
using testing::to_hex;
using Bytes = std::vector<std::uint8_t>;

// Checks decryption from the bottom up: the AES block routines and their key sizes first, then
// whole objects through SyntaxSecurityHandler and the functions for single methods. The AES object
// cases make their own data with the crypt library's encryption and feed it to the decrypting
// side, while the RC4 cases use fixed ciphertext. Along the way they pin down which input yields
// an empty optional and which yields bytes that are merely wrong or empty.
TEST(AesPrimitives, DecryptFipsVectors) {
  // One byte sequence serves both vectors: its first 16 bytes are the AES-128 key and all 32 the
  // AES-256 key.
  const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  // CBC XORs each decrypted block with the vector, so a zero vector leaves the bare block cipher
  // result that the single-block vectors state.
  const std::array<std::uint8_t, 16> zero{};
  const auto k128 = aes128_expand_key(std::span(key).first(16));
  const auto k256 = aes256_expand_key(key);
  ASSERT_TRUE(k128 && k256);
  EXPECT_EQ(to_hex(aes128_cbc_decrypt(*k128, from_hex("69c4e0d86a7b0430d8cdb78070b4c55a"), zero, PaddingRemoval::Off)),
            "00112233445566778899aabbccddeeff");
  EXPECT_EQ(to_hex(aes256_cbc_decrypt(*k256, from_hex("8ea2b7ca516745bfeafc49904b496089"), zero, PaddingRemoval::Off)),
            "00112233445566778899aabbccddeeff");
}

TEST(AesPrimitives, KeySchedulesTakeExactSizesOnly) {
  const Bytes key(40, 7);
  // Sizes 16 and 32 are absent because each suits one of the two ciphers. Size 40 shows that a
  // longer key is refused and not cut down.
  for (const std::size_t size : {0, 5, 15, 17, 31, 33, 40}) {
    SCOPED_TRACE(size);
    const auto view = std::span(key).first(size);
    EXPECT_FALSE(aes128_expand_key(view).has_value());
    EXPECT_FALSE(aes256_expand_key(view).has_value());
  }
  EXPECT_TRUE(aes128_expand_key(std::span(key).first(16)).has_value());
  EXPECT_TRUE(aes256_expand_key(std::span(key).first(32)).has_value());
}

// AES data as the object layer encrypts them: the vector, then the blocks; no padding is
// added, so each case chooses its own tail.
Bytes aes_object_data(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain) {
  const Bytes iv = from_hex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  Bytes out = iv;
  // Without padding the plaintext must already be whole blocks; the callers here each pass exactly
  // 16 bytes.
  const Bytes body = crypt::aes_cbc_encrypt(key, iv, plain, crypt::Padding::None);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(ObjectDecryption, AesBlocksAndPadding) {
  const Bytes key32 = from_hex("8ba67a5d7b9f92e2f63a9beee99b626a1685e8cdffb7b015cf239c803d2dc597");
  const SyntaxSecurityHandler handler{HandlerKind::CryptFiltersAes256, CryptMethod::AESV3, CryptMethod::AESV3, key32};
  const Bytes sixteen = from_hex("000102030405060708090a0b0c0d0e0f");
  const Bytes padded = from_hex("00010203040506070809aa0505050505");
  const Bytes broken = from_hex("00010203040506070809aa0505050405");
  const Bytes full_pad(16, 16);
  Bytes forty = aes_object_data(key32, sixteen);
  forty.resize(40, 0x33);  // 16 vector bytes, one block, 8 stray bytes
  struct Case {
    std::string_view name;
    Bytes data;
    std::optional<std::string> want;
  };
  // Padding goes only if the last byte's count is borne out by the bytes before it. The broken
  // sample ends in 04 05, so its 5 is contradicted and all 16 bytes stay; the plain sample ends in
  // 0e 0f and stays for the same reason. Data holding the vector alone is an empty success, unlike
  // data too short to hold one.
  const Case cases[] = {
      {"15 bytes cannot hold the vector", Bytes(15, 1), std::nullopt},
      {"16 bytes are the vector alone", Bytes(16, 1), ""},
      {"40 bytes: one block, the partial one dropped", forty, to_hex(sixteen)},
      {"five fives are padding", aes_object_data(key32, padded), "00010203040506070809aa"},
      {"a broken run stays", aes_object_data(key32, broken), to_hex(broken)},
      {"a whole block of 16s goes", aes_object_data(key32, full_pad), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const CryptTarget target : {CryptTarget::String, CryptTarget::StreamData}) {
      // The data was encrypted with the file key itself, so AESV3 must not mix object number 12
      // into the key.
      const auto got = handler.decrypt(12, 0, c.data, target);
      ASSERT_EQ(got.has_value(), c.want.has_value());
      if (c.want) {
        EXPECT_EQ(to_hex(*got), *c.want);
      }
    }
  }
}

TEST(ObjectDecryption, AesKeysMustSuitTheCipher) {
  const Bytes key = from_hex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  const Bytes data = aes_object_data(key, Bytes(16, 9));
  struct Case {
    std::string_view name;
    CryptMethod method;
    std::size_t key_size;
    bool decrypts;
  };
  // AESV3 uses the file key as it is, AESV2 an object key of min(file key + 5, 16) bytes: 11 gives
  // 16 and fits AES-128, 10 gives 15 and does not.
  const Case cases[] = {
      {"AESV3 with 32 bytes", CryptMethod::AESV3, 32, true},
      {"AESV3 with 16 bytes", CryptMethod::AESV3, 16, false},
      {"AESV2 object key of 16 bytes from 11", CryptMethod::AESV2, 11, true},
      {"AESV2 object key of 15 bytes from 10", CryptMethod::AESV2, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntaxSecurityHandler handler{HandlerKind::CryptFilters, c.method, c.method,
                                        Bytes(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(c.key_size))};
    // For AESV2 the data was made with another key, so the decrypted bytes mean nothing; the point
    // is only whether a key of this size is accepted.
    EXPECT_EQ(handler.decrypt(3, 0, data, CryptTarget::StreamData).has_value(), c.decrypts);
  }
}

TEST(ObjectDecryption, AesV2UsesTheSaltedObjectKey) {
  const Bytes file_key = from_hex("5a1e27ff9eea74379d25b0a31d1a69b4");
  const Bytes object_key = crypt::object_key(file_key, crypt::CryptMethod::AesV2, 0x123456, 7);
  const Bytes plain = testing::byte_vector("sixteen byte txt");
  const Bytes data = aes_object_data(object_key, plain);
  const auto got = decrypt_aesv2_object(file_key, data, 0x123456, 7);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(testing::text_of(*got), "sixteen byte txt");
  // Another generation gives another key and other bytes.
  const auto other = decrypt_aesv2_object(file_key, data, 0x123456, 8);
  // A wrong key is not detected here: AES yields garbage, not an error.
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(testing::text_of(*other), "sixteen byte txt");
}

TEST(ObjectDecryption, Rc4UsesTheObjectKey) {
  const Bytes file_key = from_hex("0123456789");
  // Object number 0x123456 and generation 0x10002: only three and two low bytes count.
  const Bytes cipher = from_hex("d7d6021eebd6dad2223c40b9e82ceed8");
  EXPECT_EQ(testing::text_of(decrypt_rc4_object(file_key, cipher, 0x123456, 0x10002)), "Quirelet renders");
  EXPECT_EQ(testing::text_of(decrypt_rc4_object(file_key, cipher, 0x7F123456, 0x2)), "Quirelet renders");
  EXPECT_TRUE(decrypt_rc4_object(file_key, {}, 1, 0).empty());

  // The Rc4 kind decrypts although both its methods are None, because the kind alone selects the
  // cipher; under CryptFilters the method V2 does.
  const SyntaxSecurityHandler rc4{HandlerKind::Rc4, CryptMethod::None, CryptMethod::None, file_key};
  const SyntaxSecurityHandler v2{HandlerKind::CryptFilters, CryptMethod::V2, CryptMethod::V2, file_key};
  for (const SyntaxSecurityHandler* handler : {&rc4, &v2}) {
    const auto got = handler->decrypt(0x123456, 0x10002, cipher, CryptTarget::String);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(testing::text_of(*got), "Quirelet renders");
  }
}

TEST(ObjectDecryption, MethodFollowsTheKindOfData) {
  const Bytes file_key = from_hex("0123456789");
  const Bytes cipher = from_hex("d7d6021eebd6dad2223c40b9e82ceed8");
  const SyntaxSecurityHandler none{};
  // The stream method comes before the string method, so this leaves streams in the clear and puts
  // RC4 on strings.
  const SyntaxSecurityHandler strings_only{HandlerKind::CryptFilters, CryptMethod::None, CryptMethod::V2, file_key};
  struct Case {
    std::string_view name;
    const SyntaxSecurityHandler& handler;
    CryptTarget target;
    std::string want;
  };
  const Case cases[] = {
      {"no encryption copies", none, CryptTarget::String, testing::text_of(cipher)},
      {"identity streams stay", strings_only, CryptTarget::StreamData, testing::text_of(cipher)},
      {"strings still decrypt", strings_only, CryptTarget::String, "Quirelet renders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = c.handler.decrypt(0x123456, 0x10002, cipher, c.target);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(testing::text_of(*got), c.want);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
